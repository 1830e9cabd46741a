#include "faceplate/BlockFrame.h"
#include "faceplate/VoicingSelector.h"

#include "kit/FaceplateTypeface.h"
#include "kit/TrackedText.h"

#include "ComponentImage.h"
#include "GestureRecorder.h"
#include "GoldenImage.h"
#include "MenuCatcher.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::MenuCatcher;
using kestrune::testing::menuLines;
using kestrune::testing::ParameterHost;

namespace
{
const auto dash = juce::String::fromUTF8 ("\xe2\x80\x94");
const auto ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");

int trackedWidth (const juce::String& text, float height, float tracking)
{
    return juce::roundToInt (trackedTextWidth (text, setFaceplateFont (loadFaceplateTypeface(), height), tracking));
}

std::vector<VoicingSelector::Item> reverbTypes()
{
    return { { "Ambience", 0, false }, { "Room", 1, false }, { "Hall", 2, false }, { "Plate", 3, true }, { "Spring", 4, false } };
}
} // namespace

TEST (VoicingSelector, anEmptySelectorShowsADashIgnoresClicksAndIsTheDashPlusItsMargins)
{
    MenuCatcher menus;
    VoicingSelector selector;
    selector.setBounds (0, 0, 80, 20);
    EXPECT_EQ (selector.preferredWidth(), trackedWidth (dash, 8.0f, 0.04f) + 34);
    float height = 0.0f;
    EXPECT_EQ (selector.fittedLabel (height), dash);
    kestrune::testing::click (selector, { 40.0f, 10.0f });
    EXPECT_TRUE (menus.shown.empty());

    selector.interactive = false;
    EXPECT_EQ (selector.preferredWidth(), trackedWidth (dash, 8.0f, 0.04f) + 20) << "no arrow";
}

TEST (VoicingSelector, setItemsKeepsTheChoiceInsideTheList)
{
    const struct
    {
        int selectedBefore;
        size_t count;
        int selectedAfter;
    } cases[] = { { 5, 3, 2 }, { 5, 0, 0 }, { -1, 3, 0 }, { 1, 3, 1 } };
    for (const auto& c : cases)
    {
        VoicingSelector selector;
        selector.selected = c.selectedBefore;
        auto items = reverbTypes();
        items.resize (c.count);
        selector.setItems (items);
        EXPECT_EQ (selector.selected, c.selectedAfter) << c.selectedBefore << " of " << c.count;
    }
}

TEST (VoicingSelector, aLabelTooWideIsSetSmallerDownTo11PixelsAndOnlyThenShortened)
{
    VoicingSelector selector;
    selector.setItems ({ { "Modulated", 0, false } });
    selector.fontHeight = 16.0f;
    selector.tracking = 0.15f;
    const auto widthAt = [] (float height) { return static_cast<int> (std::ceil (trackedTextWidth ("Modulated", setFaceplateFont (loadFaceplateTypeface(), height), 0.15f))); };

    // Room for the label at 13 px but not at 14.
    selector.setSize (widthAt (13.0f) + 34, 24);
    float height = 0.0f;
    EXPECT_EQ (selector.fittedLabel (height), "Modulated");
    EXPECT_EQ (height, 13.0f);

    // Not even at 11 px: shortened with an ellipsis, never below two letters and the ellipsis.
    selector.setSize (widthAt (11.0f) - 2 + 34, 24);
    const auto shortened = selector.fittedLabel (height);
    EXPECT_EQ (height, 11.0f);
    EXPECT_TRUE (shortened.endsWith (ellipsis)) << shortened;
    EXPECT_GE (shortened.length(), 3);
    EXPECT_TRUE (juce::String ("Modulated").startsWith (shortened.dropLastCharacters (1)));

    selector.setSize (34, 24);
    EXPECT_EQ (selector.fittedLabel (height), "Mo" + ellipsis);
}

TEST (VoicingSelector, theListOffersTheBlockSwitchFirstAndAPickTellsTheOwner)
{
    MenuCatcher menus;
    ParameterHost host;
    auto& on = host.addSwitch ("reverb_on", true);
    BlockFrame block ("REVERB", 1);
    block.attachPower (on);
    VoicingSelector selector;
    block.addAndMakeVisible (selector);
    selector.setBounds (0, 0, 90, 20);
    selector.setItems (reverbTypes());
    selector.selected = 2;
    std::vector<int> changes;
    selector.onChange = [&changes] (int index) { changes.push_back (index); };

    kestrune::testing::click (selector, { 45.0f, 10.0f });
    ASSERT_EQ (menus.shown.size(), 1u);
    const auto onLine = "ON #" + std::to_string (onfirst::onItemId) + " ticked";
    EXPECT_EQ (menuLines (menus.last().menu),
               (std::vector<std::string> { onLine, "---", "Ambience #1", "Room #2", "Hall #3 ticked", "---", "Plate #4", "Spring #5" }));
    EXPECT_EQ (menus.last().options.getTargetComponent(), &selector);

    juce::PopupMenu::MenuItemIterator items (menus.last().menu);
    for (int skip = 0; skip < 7; ++skip)
        items.next();
    EXPECT_EQ (items.getItem().colour.getARGB(), 0xffef8759u) << "Plate, heat 3";

    menus.last().choose (onfirst::onItemId);
    EXPECT_FALSE (on.get());
    EXPECT_EQ (selector.selected, 2);
    EXPECT_TRUE (changes.empty());

    kestrune::testing::click (selector, { 45.0f, 10.0f });
    menus.last().choose (4);
    EXPECT_EQ (selector.selected, 3);
    EXPECT_EQ (changes, std::vector<int> { 3 });

    kestrune::testing::click (selector, { 45.0f, 10.0f });
    menus.last().choose (0);
    EXPECT_EQ (selector.selected, 3);
}

TEST (VoicingSelector, aClickActionReplacesTheListAndAPassiveSelectorIgnoresTheMouse)
{
    MenuCatcher menus;
    VoicingSelector selector;
    selector.setBounds (0, 0, 90, 20);
    selector.setItems (reverbTypes());
    int clicks = 0;
    selector.onClick = [&clicks] { ++clicks; };
    kestrune::testing::click (selector, { 45.0f, 10.0f });
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (menus.shown.empty());

    selector.interactive = false;
    kestrune::testing::hover (selector, { 45.0f, 10.0f });
    EXPECT_FALSE (selector.isHovered());
    kestrune::testing::click (selector, { 45.0f, 10.0f });
    EXPECT_EQ (clicks, 1);

    selector.interactive = true;
    kestrune::testing::hover (selector, { 45.0f, 10.0f });
    EXPECT_TRUE (selector.isHovered());
    kestrune::testing::leave (selector);
    EXPECT_FALSE (selector.isHovered());
}

TEST (VoicingSelector, aPickArrivingAfterTheSelectorIsGoneIsDropped)
{
    MenuCatcher menus;
    int changes = 0;
    {
        VoicingSelector selector;
        selector.setBounds (0, 0, 90, 20);
        selector.setItems (reverbTypes());
        selector.onChange = [&changes] (int) { ++changes; };
        kestrune::testing::click (selector, { 45.0f, 10.0f });
    }
    menus.last().choose (2);
    EXPECT_EQ (changes, 0);
}

TEST (VoicingSelector, selectorsMatchTheirGoldenImage)
{
    VoicingSelector boxed, pill, empty, clipped;
    boxed.setItems (reverbTypes());
    boxed.selected = 3;
    boxed.fontHeight = 12.0f;
    boxed.tracking = 0.1f;
    pill.setItems (reverbTypes());
    pill.boxed = false;
    pill.interactive = false;
    pill.fontHeight = 16.0f;
    pill.tracking = 0.15f;
    pill.colourOverride = juce::Colour (0xffb9a6ffu);
    clipped.setItems ({ { "Modulated", 4, false } });
    clipped.fontHeight = 16.0f;
    clipped.tracking = 0.15f;

    juce::Component strip;
    strip.setBounds (0, 0, 200, 104);
    int y = 2;
    for (auto* selector : { &boxed, &pill, &empty, &clipped })
    {
        strip.addAndMakeVisible (selector);
        selector->setBounds (4, y, selector == &clipped ? 80 : 150, 22);
        y += 26;
    }
    kestrune::testing::hover (boxed, { 10.0f, 10.0f });

    auto image = kestrune::testing::blankImage (200, 104);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff181420u));
        strip.paintEntireComponent (g, true);
    }
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (image, juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("selectors.png")));
}
