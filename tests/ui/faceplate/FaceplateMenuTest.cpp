#include "FaceplateTestProcessor.h"
#include "MenuCatcher.h"
#include "SyntheticInput.h"
#include "faceplate/FaceplateView.h"

#include <gtest/gtest.h>

using kestrune::testing::chainProduct;
using kestrune::testing::setPlain;

namespace
{
// The faceplate in a window of its own: only blocks showing on the desktop open menus.
struct ShownFaceplate
{
    ShownFaceplate()
    {
        kestrune::testing::setAllPresent (processor);
        view.setBounds (0, 0, 1130, 588);
        view.addToDesktop (0);
        view.setVisible (true);
    }
    ~ShownFaceplate() { view.removeFromDesktop(); }

    kestruneamp::AmpProcessor processor { chainProduct (1) };
    kestruneamp::FaceplateView view { processor };
    kestrune::testing::MenuCatcher menus;
};

// The ID of the item with the text, in the sub-menu of that title (empty: the menu itself); 0 for none.
int itemId (const juce::PopupMenu& menu, const juce::String& subMenu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (subMenu.isEmpty() && item.text == text)
            return item.itemID;
        if (item.subMenu != nullptr && item.text == subMenu)
            return itemId (*item.subMenu, {}, text);
    }
    return 0;
}

float plain (kestruneamp::AmpProcessor& processor, const char* id)
{
    const auto* p = processor.parameter (id);
    return p->convertFrom0to1 (p->getValue());
}
} // namespace

TEST (FaceplateMenus, openMenuShowsOnlyTheMenusOfShowingBlocksThatHaveOne)
{
    ShownFaceplate f;
    f.view.openMenu ("OCTAVE");
    ASSERT_EQ (f.menus.shown.size(), 1u);

    for (const char* label : { "GATE", "LIMIT", "TUNER", "DRIVE", "NOTHING" })
        f.view.openMenu (label);
    EXPECT_EQ (f.menus.shown.size(), 1u);

    f.view.openMenu ("REVERB");
    EXPECT_EQ (f.menus.shown.size(), 2u);
    setPlain (f.processor, "reverb_present", 0.0f);
    f.view.resized();
    f.view.openMenu ("REVERB");
    EXPECT_EQ (f.menus.shown.size(), 2u);
}

TEST (FaceplateMenus, rightClicksOnTheOctaveRailsAndBodyOpenTheOctaveMenu)
{
    ShownFaceplate f;
    auto& octave = *f.view.octaveBlock();
    kestrune::testing::rightClick (octave.rail, { 10.0f, 40.0f });
    kestrune::testing::rightClick (*octave.sideRail, { 10.0f, 40.0f });
    kestrune::testing::rightClick (octave, { 60.0f, 6.0f });
    ASSERT_EQ (f.menus.shown.size(), 3u);
    for (auto& shown : f.menus.shown)
        EXPECT_EQ (kestrune::testing::menuLines (shown.menu).back().substr (0, 5), "RESET");
}

TEST (FaceplateMenus, rightClicksOnTheAmpAndCabinetBodiesOpenTheirBlockMenus)
{
    ShownFaceplate f;
    EXPECT_FALSE (f.view.ampPanel().isPowerSwitchShown());
    EXPECT_FALSE (f.view.cabinetBlock().isPowerSwitchShown());

    // The AMP menu: its settings, and RESET puts the crossover back.
    setPlain (f.processor, "amp_blend_hz", 250.0f);
    kestrune::testing::rightClick (f.view.ampPanel(), { 6.0f, 100.0f });
    ASSERT_EQ (f.menus.shown.size(), 1u);
    const auto amp = kestrune::testing::menuLines (f.menus.last().menu);
    EXPECT_EQ (amp.front().substr (0, 2), "ON");
    EXPECT_EQ (amp[2].substr (0, 15), "BLEND CROSSOVER");
    f.menus.last().choose (itemId (f.menus.last().menu, {}, "RESET"));
    EXPECT_EQ (plain (f.processor, "amp_blend_hz"), f.processor.parameter ("amp_blend_hz")->convertFrom0to1 (f.processor.parameter ("amp_blend_hz")->getDefaultValue()));

    // The CAB IR menu, from the body and from the wave view alike: a MIX step and a TRIM KEEPS
    // step, then RESET, which puts back the trim and leaves the mix.
    auto& cabinet = f.view.cabinetBlock();
    kestrune::testing::rightClick (cabinet, { 6.0f, 100.0f });
    kestrune::testing::rightClick (cabinet.wave(), { 20.0f, 20.0f });
    ASSERT_EQ (f.menus.shown.size(), 3u);
    const auto cab = kestrune::testing::menuLines (f.menus.shown[1].menu);
    EXPECT_EQ (cab, kestrune::testing::menuLines (f.menus.shown[2].menu));
    EXPECT_EQ (cab[2].substr (0, 3), "MIX");
    f.menus.shown[1].choose (itemId (f.menus.shown[1].menu, "MIX", "50 % CAB"));
    EXPECT_FLOAT_EQ (plain (f.processor, "cab_mix"), 50.0f);
    f.menus.shown[2].choose (itemId (f.menus.shown[2].menu, "TRIM KEEPS", "50 % of the IR"));
    EXPECT_FLOAT_EQ (plain (f.processor, "cab_trim"), 0.5f);
    kestrune::testing::rightClick (cabinet, { 6.0f, 100.0f });
    f.menus.last().choose (itemId (f.menus.last().menu, {}, "RESET"));
    EXPECT_FLOAT_EQ (f.processor.parameter ("cab_trim")->getValue(), f.processor.parameter ("cab_trim")->getDefaultValue());
    EXPECT_FLOAT_EQ (plain (f.processor, "cab_mix"), 50.0f);
}

// A block's knobs have no menu of their own: a right click on one, or on its value, opens the
// block's menu, and a right drag turns nothing.
TEST (FaceplateMenus, aRightClickOnABlocksKnobOpensTheBlockMenuAndTurnsNothing)
{
    ShownFaceplate f;
    auto& amp = f.view.ampPanel();
    struct Place
    {
        const char* what;
        juce::Component* pressed;
        kestruneamp::Knob* knob;
        const char* blockMenuEntry; // an item only the block's menu has
    };
    std::vector<Place> places { { "the AMP knob", &amp.gainKnobView(), &amp.gainKnobView(), "BLEND CROSSOVER" },
                                { "the AMP knob's value", &amp.gainKnobView().valueField, &amp.gainKnobView(), "BLEND CROSSOVER" },
                                { "the DELAY block's repeats", &f.view.delayBlock().reps, &f.view.delayBlock().reps, "PLACE" },
                                { "the REVERB block's decay", &f.view.reverbBlock().decay, &f.view.reverbBlock().decay, "PLACE" } };
    for (auto& knob : amp.eqSection().knobs)
        places.push_back ({ "an AMP EQ knob", knob.get(), knob.get(), "BLEND CROSSOVER" });

    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    for (const auto& place : places)
    {
        SCOPED_TRACE (place.what);
        const auto value = place.knob->getValue();
        const auto shown = f.menus.shown.size();
        auto& target = *place.pressed;
        const juce::Point<float> at (target.getWidth() / 2.0f, target.getHeight() / 2.0f), up (at.x, at.y - 80.0f);
        target.mouseDown (kestrune::testing::mouseEventAt (target, at, right));
        target.mouseDrag (kestrune::testing::mouseEventAt (target, up, right, 1, true));
        target.mouseUp (kestrune::testing::mouseEventAt (target, up, right, 1, true));
        ASSERT_EQ (f.menus.shown.size(), shown + 1);
        const auto lines = kestrune::testing::menuLines (f.menus.last().menu);
        EXPECT_TRUE (std::any_of (lines.begin(), lines.end(), [&place] (const std::string& line) { return line.find (place.blockMenuEntry) != std::string::npos; }));
        EXPECT_EQ (place.knob->getValue(), value);
    }
}
