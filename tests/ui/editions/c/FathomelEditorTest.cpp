#include "FathomelFixture.h"

#include "ComponentImage.h"
#include "GoldenImage.h"
#include "MenuCatcher.h"
#include "MessageLoop.h"
#include "SeatFinder.h"
#include "SyntheticInput.h"
#include "editions/c/Artwork.h"
#include "face/FactoryMissingEditor.h"
#include "processor/PreferenceCells.h"
#include "processor/SettingsStore.h"
#include "tables/Choices.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using fathomel::FathomelEditor;
using kestrune::testing::menuLines;
using kestrune::testing::fathomel::EditorRig;
using Lines = std::vector<std::string>;

namespace
{
// Counts the gestures a parameter sees.
struct GestureCount : juce::AudioProcessorParameter::Listener
{
    explicit GestureCount (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCount() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }
    juce::AudioProcessorParameter& parameter;
    int begun = 0, ended = 0;
};

juce::Rectangle<int> boundsOf (const juce::Component& c)
{
    return c.getBounds();
}
} // namespace

TEST (FathomelEditor, opensTheFactoryMissingPageWithoutADashboard)
{
    const juce::TemporaryFile emptyFolder;
    ASSERT_TRUE (emptyFolder.getFile().createDirectory());
    const kestrune::testing::ScopedVariable art ("FATHOMEL_ART_DIR", emptyFolder.getFile().getFullPathName().toStdString());
    kestrune::testing::ConsoleProcessor processor (kestrune::testing::fathomelProduct(), kestrune::testing::fathomel::knobDevices (3));
    std::unique_ptr<juce::AudioProcessorEditor> editor (fathomel::openEditor (*processor));
    EXPECT_NE (dynamic_cast<ui::FactoryMissingEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 720, 420));
}

TEST (FathomelEditor, placesItsControlsAndRecordsNoUndoStepWhenItOpens)
{
    EditorRig rig;
    auto& e = *rig;
    const auto& history = rig.processor->workspace().history (rig.processor->workspace().activeSlot());
    EXPECT_TRUE (history.undoSteps.empty());

    EXPECT_EQ (boundsOf (e.blendFader), juce::Rectangle<int> (544, 811, 40, 78));
    EXPECT_EQ (boundsOf (e.compFader), juce::Rectangle<int> (311, 811, 40, 78));
    EXPECT_EQ (boundsOf (e.grColumn), juce::Rectangle<int> (351, 815, 10, 70));
    EXPECT_EQ (boundsOf (e.lowCutSwitch), juce::Rectangle<int> (1248, 840, 212, 34));
    EXPECT_EQ (boundsOf (e.highCutSwitch), juce::Rectangle<int> (1248, 882, 212, 34));
    EXPECT_EQ (boundsOf (e.channelLever), juce::Rectangle<int> (188, 797, 104, 122));
    EXPECT_EQ (e.face.getIndexOfChildComponent (e.windscreen.get()), 0);
    EXPECT_EQ (e.readouts.size(), 12u); // the eleven readings and the cabinet's title

    // The low cut at "bass_hpf" 0 (5 strings) draws its thumb at its last place.
    EXPECT_EQ (e.lowCutSwitch.position, 0);
    EXPECT_TRUE (e.lowCutSwitch.reversed);
    EXPECT_FALSE (e.highCutSwitch.reversed);

    // The default channel DIRT is lever place 2 and the scene's gear 2.
    EXPECT_EQ (e.channelLever.place, 2);
    EXPECT_EQ (e.windscreen->gear.load(), 2);
    EXPECT_FALSE (e.windscreen->parked.load());
}

// Over the shipped dashboard every control stands in its seat: the tone knobs too, in any of the
// places a row of one, two or three of them takes.
TEST (FathomelEditor, everyControlStandsInItsSeatOfTheShippedArt)
{
    for (const int knobs : { 3, 2 })
    {
        SCOPED_TRACE (knobs);
        kestrune::testing::fathomel::EditorRig rig (knobs);
        const auto& dashboard = fathomel::artwork().dashboard;
        ASSERT_TRUE (dashboard.isValid());
        const auto checks = kestrune::testing::checkSeats (rig->face, dashboard);
        EXPECT_GE (checks.size(), 28u);
        for (const auto& check : checks)
        {
            ASSERT_TRUE (check.seat) << check.control;
            EXPECT_LE (check.seat->getDistanceFrom (check.centre), 2.0f) << check.control << " seat " << check.seat->toString();
        }
        EXPECT_EQ (kestrune::testing::ringsOutsideTheirSeats (rig->face, checks), std::vector<juce::String>());
    }
}

TEST (FathomelEditor, opensParkedWhenTheAmpIsBypassed)
{
    EditorRig rig (3, [] (kestrune::testing::ConsoleProcessor& p) { p->bypass().setValueNotifyingHost (1.0f); });
    EXPECT_TRUE (rig->parked);
    EXPECT_EQ (rig->channelLever.place, 0);
    EXPECT_TRUE (rig->windscreen->parked.load());
}

TEST (FathomelEditor, readsTheLandscapeSettingsWhenItOpens)
{
    struct Case
    {
        juce::var landscape, fps;
        int mode, rate;
    };
    for (const auto& c : { Case { "1993", 59, 1, 30 }, Case { "still", 60, 2, 60 }, Case { "forest", 144, 0, 60 }, Case { 7, "thirty", 0, 60 }, Case { "still", 1.0e12, 2, 60 } })
    {
        auto& store = wendmark::appkit::SettingsStore::forProduct (kestrune::testing::fathomelProduct());
        store.set ("landscape", c.landscape);
        store.set ("landscape_fps", c.fps);
        EditorRig rig;
        EXPECT_EQ (rig->windscreen->mode(), c.mode) << c.landscape.toString();
        EXPECT_EQ (rig->windscreen->targetFramesPerSecond(), c.rate) << c.fps.toString();
    }
}

TEST (FathomelEditor, writesDecibelTexts)
{
    const std::pair<float, const char*> cases[] { { 0.04f, "0.0 dB" }, { 0.05f, "+0.1 dB" }, { 1.5f, "+1.5 dB" }, { 0.0f, "0.0 dB" }, { -1.5f, "-1.5 dB" } };
    for (const auto& [db, text] : cases)
        EXPECT_EQ (FathomelEditor::decibelText (db), text) << db;
}

TEST (FathomelEditor, mapsTheColumnsToTheirParametersAndReadouts)
{
    EditorRig rig;
    auto& e = *rig;
    rig.processor.set ("comp_threshold", -24.0f);
    EXPECT_FLOAT_EQ (e.compFader.value, 0.5f);
    EXPECT_EQ (e.readouts[10]->text, "-24 dB");

    for (const auto& [travel, threshold] : { std::pair { 1.0f, -48.0f }, std::pair { 0.0f, 0.0f } })
    {
        e.compFader.onDragStart();
        e.compFader.onChange (travel);
        e.compFader.onDragEnd();
        EXPECT_FLOAT_EQ (rig.processor.value ("comp_threshold"), threshold);
    }

    rig.processor.set ("reverb_mix", 35.0f);
    EXPECT_NEAR (e.reverbFader.value, 0.35f, 1.0e-5f);
    EXPECT_EQ (e.readouts[6]->text, "35%");
    e.reverbFader.onDragStart(); // the caption shows while the column moves
    EXPECT_TRUE (e.nameTag.text.endsWith ("35%")) << e.nameTag.text;
    e.reverbFader.onDragEnd();

    // A double click returns the threshold to its default as one gesture.
    rig.processor.set ("comp_threshold", -30.0f);
    GestureCount gestures (*rig.processor->parameter ("comp_threshold"));
    e.compFader.mouseDoubleClick (kestrune::testing::mouseEventAt (e.compFader, { 20.0f, 40.0f }));
    EXPECT_FLOAT_EQ (rig.processor.value ("comp_threshold"), rig.processor.defaultOf ("comp_threshold"));
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
}

TEST (FathomelEditor, namesEachFilterSwitchAboveItWhileThePointerIsOnIt)
{
    EditorRig rig;
    auto& e = *rig;
    for (const auto& [slide, help] : { std::pair { &e.lowCutSwitch, choices::bassHpfHelp }, std::pair { &e.highCutSwitch, choices::bassLpfHelp } })
    {
        slide->mouseEnter (kestrune::testing::mouseEventAt (*slide, { 4.0f, 4.0f }));
        EXPECT_EQ (e.nameTag.text, help);
        EXPECT_TRUE (e.nameTag.isVisible());
        kestrune::testing::leave (*slide);
        EXPECT_TRUE (e.nameTag.text.isEmpty());
    }
}

TEST (FathomelEditor, parksAndSwitchesChannelsWithTheLever)
{
    EditorRig rig;
    auto& e = *rig;
    auto& bypass = rig.processor->bypass();
    ASSERT_EQ (rig.processor.active(), 1);

    e.channelLever.onPlace (0); // PARK: the bypass only
    EXPECT_TRUE (bypass.get());
    EXPECT_EQ (rig.processor.active(), 1);
    EXPECT_TRUE (e.windscreen->parked.load());
    EXPECT_EQ (e.channelLever.place, 0);

    e.channelLever.onPlace (3); // DRIVE while parked: unparked, then channel 2
    EXPECT_FALSE (bypass.get());
    EXPECT_EQ (rig.processor.active(), 2);
    EXPECT_EQ (e.channelLever.place, 3);

    e.channelLever.onPlace (0);
    EXPECT_TRUE (bypass.get());
    EXPECT_EQ (rig.processor.active(), 2);

    // A host's bypass change while the lever is held: the lever stays, the scene follows.
    e.channelLever.dragging = true;
    bypass.setValueNotifyingHost (0.0f);
    EXPECT_EQ (e.channelLever.place, 0);
    EXPECT_FALSE (e.windscreen->parked.load());
    EXPECT_FALSE (e.parked);
    e.channelLever.dragging = false;
}

TEST (FathomelEditor, captionsTheCabinet)
{
    const std::pair<const char*, const char*> cases[] {
        { "12: 8x10 STACK", "CAB: 8x10 STACK" },
        { "A1: X", "CAB: A1: X" },
        { ": X", "CAB: : X" },
        { "OFF", "CAB: OFF" },
        { "1x15", "CAB: 1x15" },
    };
    for (const auto& [name, caption] : cases)
        EXPECT_EQ (FathomelEditor::captionOf (name), caption);

    EditorRig rig;
    auto& e = *rig;
    rig.processor.channels().setCabOn (false);
    EXPECT_EQ (e.cabinetCaption(), "CAB: OFF");

    // A pick without a preview selects nothing.
    rig.processor.channels().setCabOn (true);
    const int slot = rig.processor.channels().currentCabinet();
    e.cabinetScreen.onCommit (slot == 0 ? 1 : 0);
    EXPECT_EQ (rig.processor.channels().currentCabinet(), slot);
    EXPECT_EQ (e.pendingCabinet, -1);
    e.cabinetScreen.onPick (slot == 0 ? 1 : 0);
    EXPECT_EQ (e.pendingCabinet, slot == 0 ? 1 : 0);
    e.cabinetScreen.onCommit (slot == 0 ? 1 : 0);
    EXPECT_EQ (rig.processor.channels().currentCabinet(), slot == 0 ? 1 : 0);
    EXPECT_EQ (e.pendingCabinet, -1);
}

TEST (FathomelEditor, hearsThePublishedLevelOnlyWhileLit)
{
    EditorRig rig;
    auto& meters = rig.processor->renderChain().published().meters;
    struct Case
    {
        float peak, light, levelDb, level, heardLight;
    };
    for (const auto& c : { Case { -1.0f, -1.0f, -20.0f, 0.1f, 1.0f }, Case { -1.0f, 0.4f, -90.0f, 0.0f, 0.4f }, Case { 0.5f, -1.0f, -20.0f, 0.5f, 1.0f } })
    {
        meters.sceneInputPeak = c.peak;
        meters.sceneInputOnset = c.light;
        meters.inputLevelDb = c.levelDb;
        const auto heard = rig->windscreen->ear();
        EXPECT_NEAR (heard.level, c.level, 1.0e-6f);
        EXPECT_FLOAT_EQ (heard.light, c.heardLight);
        EXPECT_FLOAT_EQ (meters.sceneInputPeak.load(), -1.0f); // taken
    }

    auto* lit = prefs::viewLitByGuitar (rig.processor->getProduct());
    for (const bool on : { false, true })
    {
        lit->store (on);
        EXPECT_EQ (rig->windscreen->listening(), on);
    }
}

TEST (FathomelEditor, drawsAnUndoKeyWithoutHistoryDimmed)
{
    EditorRig rig;
    auto& undo = *rig->undoKey;
    auto& registerKey = *rig->registerKeys[0];
    const auto dim = kestrune::testing::paintComponent (undo), lit = kestrune::testing::paintComponent (registerKey);
    // The outline's outer fringe, left of the body, half-way down: 0.45 of the enabled outline.
    const auto fringe = [] (const juce::Image& image) { return static_cast<double> (image.getPixelAt (0, image.getHeight() / 2).getAlpha()); };
    ASSERT_GT (fringe (lit), 20.0);
    EXPECT_NEAR (fringe (dim), 0.45 * fringe (lit), 4.0);
    // The word in 0x59A9B6CC over the body 0xFF22222E: its reddest pixel.
    int red = 0;
    for (int y = 8; y < dim.getHeight() - 8; ++y)
        for (int x = 8; x < dim.getWidth() - 8; ++x)
            red = std::max (red, static_cast<int> (dim.getPixelAt (x, y).getRed()));
    EXPECT_NEAR (red, 0x22 + (0xA9 - 0x22) * 0x59 / 255.0, 6.0);
    // No hover ring: nothing drawn at the corner outside the body's outline.
    EXPECT_EQ (dim.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (FathomelEditor, followsTheChannelShown)
{
    EditorRig rig;
    auto& e = *rig;
    e.parked = true;
    e.channelShown (2);
    EXPECT_EQ (e.channelLever.place, 0);
    EXPECT_EQ (e.windscreen->gear.load(), 3);
    e.parked = false;
    e.channelShown (0); // CLEAN fixes the blend at 1
    EXPECT_EQ (e.channelLever.place, 1);
    EXPECT_FALSE (e.blendFader.isEnabled());
    EXPECT_NEAR (e.blendFader.getAlpha(), 0.35f, 0.005f);
    EXPECT_NEAR (e.blendReadout->getAlpha(), 0.35f, 0.005f);
    e.channelShown (1);
    EXPECT_TRUE (e.blendFader.isEnabled());
    EXPECT_FLOAT_EQ (e.blendFader.getAlpha(), 1.0f);
}

TEST (FathomelEditor, choosesChannelsWithDigitKeys)
{
    EditorRig rig;
    auto& e = *rig;
    int calls = 0;
    const auto choose = e.channelLever.onPlace;
    e.channelLever.onPlace = [&] (int place) {
        ++calls;
        choose (place);
    };
    struct Case
    {
        int key;
        bool consumed;
        int place, calls;
    };
    for (const auto& c : { Case { '1', true, 1, 1 }, Case { '1', true, 1, 1 }, Case { '3', true, 3, 2 }, Case { '4', false, 3, 2 }, Case { '0', false, 3, 2 } })
    {
        EXPECT_EQ (e.keyHook (juce::KeyPress (c.key)), c.consumed) << static_cast<char> (c.key);
        EXPECT_EQ (e.channelLever.place, c.place);
        EXPECT_EQ (calls, c.calls);
    }
    e.channelLever.dragging = true;
    EXPECT_TRUE (e.keyHook (juce::KeyPress ('2')));
    EXPECT_EQ (e.channelLever.place, 3);
    EXPECT_EQ (calls, 2);
    e.channelLever.dragging = false;
}

TEST (FathomelEditor, buildsItsWindowMenuAndKeepsItsChoices)
{
    EditorRig rig;
    auto& e = *rig;
    prefs::viewLitByGuitar (rig.processor->getProduct())->store (true);
    e.chooseLandscape (0);
    EXPECT_EQ (menuLines (e.buildWindowMenu()), (Lines { "[LANDSCAPE]", "The sea #2 ticked", "1993 #3", "Still #4", "60 frames a second #5 ticked",
                                                         "30 frames a second #6", "Lit by the bass #7 ticked" }));

    auto& store = wendmark::appkit::SettingsStore::forProduct (rig.processor->getProduct());
    kestrune::testing::MenuCatcher catcher;
    const auto glassClick = [&e] (juce::ModifierKeys::Flags button) {
        e.glassClicks.mouseDown (kestrune::testing::mouseEventAt (*e.windscreen, { 40.0f, 40.0f }, juce::ModifierKeys (button)));
    };
    glassClick (juce::ModifierKeys::leftButtonModifier); // steers, opens nothing
    EXPECT_TRUE (catcher.shown.empty());
    glassClick (juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ (catcher.shown.size(), 1u);
    for (juce::PopupMenu::MenuItemIterator it (catcher.last().menu); it.next();)
        if (it.getItem().itemID == 6) // 30 frames a second
            it.getItem().action();
    EXPECT_EQ (static_cast<int> (store.get ("landscape_fps", 0)), 30);
    EXPECT_EQ (e.windscreen->targetFramesPerSecond(), 30);

    e.chooseLandscape (2);
    EXPECT_EQ (store.get ("landscape", {}).toString(), "still");
    EXPECT_EQ (menuLines (e.buildWindowMenu()), (Lines { "[LANDSCAPE]", "The sea #2", "1993 #3", "Still #4 ticked", "60 frames a second #5 disabled",
                                                         "30 frames a second #6 ticked disabled", "Lit by the bass #7 ticked" }));
    e.toggleLit (false);
    EXPECT_FALSE (prefs::viewLitByGuitar (rig.processor->getProduct())->load());
    EXPECT_FALSE (static_cast<bool> (store.get ("view_lit_by_guitar", true)));
}

TEST (FathomelEditor, startsItsWindowMenuWithFullScreenInTheStandaloneApplication)
{
    const kestrune::testing::ScopedVariable art ("FATHOMEL_ART_DIR", kestrune::testing::fathomel::artFolder().getFullPathName().toStdString());
    const kestrune::testing::ScopedQuickCabinets cabinets;
    const kestrune::testing::ScopedDevices devices (kestrune::testing::fathomelProduct().name, kestrune::testing::fathomel::knobDevices (3));
    auto processor = kestrune::testing::processorIn (juce::AudioProcessor::wrapperType_Standalone, kestrune::testing::fathomelProduct());
    processor->stopTimer();
    FathomelEditor editor (*processor);
    const auto lines = menuLines (editor.buildWindowMenu());
    ASSERT_GE (lines.size(), 4u);
    EXPECT_EQ (Lines (lines.begin(), lines.begin() + 3), (Lines { "[WINDOW]", "Full screen #2", "[LANDSCAPE]" }));
    EXPECT_EQ (lines[3].rfind ("The sea #4", 0), 0u) << lines[3];
}

TEST (FathomelEditor, placesTheGlassViewportWhereTheFaceFits)
{
    EditorRig rig;
    auto& e = *rig;
    struct Case
    {
        int width, height;
        juce::Rectangle<int> glass;
    };
    for (const auto& c : { Case { 1672, 941, { 0, 0, 1672, 941 } }, Case { 1000, 1000, { 0, 219, 1000, 563 } }, Case { 2000, 941, { 164, 0, 1672, 941 } } })
    {
        e.setResizeLimits (100, 100, 4000, 4000);
        e.getConstrainer()->setFixedAspectRatio (0.0);
        e.setSize (c.width, c.height);
        const auto& v = e.glassViewport.area;
        EXPECT_EQ (juce::Rectangle<int> (v[0].load(), v[1].load(), v[2].load(), v[3].load()), c.glass);
    }
}

TEST (FathomelEditor, placesRingsAndTheMiddleKnobOnTheChannelsKnobs)
{
    {
        EditorRig rig (2);
        auto& e = *rig;
        EXPECT_TRUE (e.middleKnob.isVisible());
        EXPECT_TRUE (e.middleKnobRing->isVisible());
        EXPECT_EQ (e.toneReadouts[1]->text, "0.0 dB");
        EXPECT_NEAR (e.toneReadouts[1]->getAlpha(), 0.35f, 0.005f);
        EXPECT_FLOAT_EQ (e.toneReadouts[0]->getAlpha(), 1.0f);
        EXPECT_TRUE (e.rings[1]->isVisible() && e.rings[2]->isVisible());
        for (size_t j = 3; j < e.rings.size(); ++j)
            EXPECT_FALSE (e.rings[j]->isVisible()) << j;
        EXPECT_EQ (e.rings[0]->getBounds().getCentre(), juce::Point<int> (465, 850)); // never moved
    }
    EditorRig rig (3);
    EXPECT_FALSE (rig->middleKnob.isVisible());
    EXPECT_EQ (rig->toneSlots[1].control, 1);
    // A knob at its reference reads 0 dB, at its top the band's upper end.
    const auto id = rig->toneSlots[2].parameter;
    auto* parameter = rig.processor->parameter (id);
    parameter->setValueNotifyingHost (1.0f);
    EXPECT_EQ (rig->toneReadouts[2]->text, "+12.0 dB");
}

TEST (FathomelEditor, showsTheBlendOrTheChannelsFixedOne)
{
    EditorRig rig;
    auto& e = *rig;
    e.selectChannel (1);
    struct Case
    {
        float value, level;
        const char* text;
    };
    for (const auto& c : { Case { 0.5f, 0.5f, "50%" }, Case { 1.2f, 1.0f, "120%" }, Case { 0.3f, 0.3f, "30%" } })
    {
        e.showBlend (c.value);
        EXPECT_FLOAT_EQ (e.blendFader.value, c.level);
        EXPECT_EQ (e.blendReadout->text, c.text);
    }

    e.selectChannel (0); // CLEAN fixes it at 1
    for (const float value : { 0.3f, 0.7f })
    {
        e.showBlend (value);
        EXPECT_FLOAT_EQ (e.blendFader.value, 1.0f);
        EXPECT_EQ (e.blendReadout->text, "100%");
    }
}
