#include "editions/d/CindralEditor.h"

#include "ComponentImage.h"
#include "EngineFixture.h"
#include "MenuCatcher.h"
#include "PlacementPattern.h"
#include "ScopedVariable.h"
#include "SeatFinder.h"
#include "SyntheticInput.h"

#include "editions/d/Art.h"
#include "face/EditionFaces.h"
#include "processor/ParameterDefaults.h"
#include "processor/PreferenceCells.h"
#include "processor/SettingsStore.h"
#include "tables/Choices.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kestruneamp;
using cindral::CindralEditor;
using kestrune::testing::ConsoleProcessor;
using kestrune::testing::menuLines;
using kestrune::testing::ScopedVariable;
using kestrune::testing::TestDevice;
using Lines = std::vector<std::string>;
namespace fixtures = kestrune::testing::channels;

namespace
{
const auto artFolder = juce::File (KESTRUNE_EDITION_ART).getChildFile ("CindralBass").getFullPathName().toStdString();

// Edition D's devices with the tone sections given (none: the amp EQ's knobs).
std::vector<TestDevice> devicesWith (const nlohmann::json& tone = nlohmann::json::array())
{
    return fixtures::devicesFor (cindral::lineup(), tone);
}

// A switch of three positions with a fixed band of its own in each.
nlohmann::json threeWaySwitch (const std::string& name)
{
    auto position = [] (const char* value, double gain) {
        return nlohmann::json { { "value", value }, { "sections", { { { "type", "bell" }, { "hz", 60 }, { "q", 1 }, { "gain_db", gain } } } } };
    };
    return { { "name", name }, { "reference", "Off" }, { "positions", { position ("Off", 0.0), position ("Low", 3.0), position ("High", 6.0) } } };
}

// Edition D's editor over the generated art and a processor of the devices.
struct EditorRig
{
    explicit EditorRig (std::vector<TestDevice> devices = devicesWith()) : processor (kestrune::testing::cindralProduct(), devices)
    {
        editor = std::make_unique<CindralEditor> (*processor);
    }

    CindralEditor* operator->() { return editor.get(); }
    float value (const juce::String& id) { return processor.value (id); }

    ScopedVariable art { "CINDRAL_ART_DIR", artFolder };
    ConsoleProcessor processor;
    std::unique_ptr<CindralEditor> editor;
};

// Runs the action of the menu item with the text.
void choose (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text && it.getItem().action)
        {
            it.getItem().action();
            return;
        }
    ADD_FAILURE() << "no item " << text;
}

juce::var setting (const char* key)
{
    return wendmark::appkit::SettingsStore::forProduct (kestrune::testing::cindralProduct()).get (key, {});
}
} // namespace

//==============================================================================
TEST (CindralTexts, formValuesAsTheReadoutsShowThem)
{
    const std::pair<juce::String, const char*> cases[] {
        { cindral::hzText (850.0), "850 Hz" },
        { cindral::hzText (1200.0), "1.2 kHz" },
        { cindral::hzText (774.6), "775 Hz" },
        { cindral::signedDbText (0.04), "0.0 dB" },
        { cindral::signedDbText (-0.04), "0.0 dB" },
        { cindral::signedDbText (3.0), "+3.0 dB" },
        { cindral::signedDbText (-1.5), "-1.5 dB" },
        { cindral::percentText (0.75), "75%" },
        { cindral::wholeDbText (-24.2), "-24 dB" },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (text, expected);

    EXPECT_EQ (cindral::midTravelOf (150.0f), 0.0f);
    EXPECT_EQ (cindral::midTravelOf (200.0f), 0.0f);
    EXPECT_FLOAT_EQ (cindral::midTravelOf (3000.0f), 1.0f);
    EXPECT_FLOAT_EQ (cindral::midTravelOf (9000.0f), 1.0f);
    EXPECT_NEAR (cindral::midHzAt (0.5f), 774.6f, 0.05f);
    EXPECT_NEAR (cindral::midTravelOf (cindral::midHzAt (0.3f)), 0.3f, 1.0e-5f);
}

TEST (CindralSettings, storedValuesChooseTheLandscapeTheFrameRateAndTheStartChannel)
{
    const std::pair<juce::var, int> landscapes[] { { "forest", 0 }, { "1993", 1 }, { "still", 2 }, { "x", 0 }, { {}, 0 }, { 1, 0 } };
    for (const auto& [stored, mode] : landscapes)
        EXPECT_EQ (cindral::landscapeModeOf (stored), mode) << stored.toString();

    const std::pair<juce::var, int> rates[] { { 30, 30 }, { 59, 30 }, { 60, 60 }, { 120, 60 }, { 59.5, 30 }, { "30", 60 }, { {}, 60 }, { 1.0e12, 60 }, { -1.0e12, 30 }, { std::numeric_limits<double>::quiet_NaN(), 60 } };
    for (const auto& [stored, fps] : rates)
        EXPECT_EQ (tallowby::frameRateOf (stored), fps) << stored.toString();

    const std::pair<const char*, std::optional<int>> channels[] {
        { "1", 1 },
        { "", std::nullopt },
        { "abc", 0 },
        { "+2x", 2 },
        { "-3", -3 },
        { "99999999999", INT_MAX },
        { "-99999999999", INT_MIN },
    };
    for (const auto& [text, channel] : channels)
        EXPECT_EQ (cindral::channelFromText (text), channel) << text;
}

TEST (CindralGlass, theViewportIsTheGlassOfTheFittedFace)
{
    const std::pair<juce::Point<int>, juce::Rectangle<int>> cases[] {
        { { 1672, 941 }, { 0, 0, 1672, 525 } },
        { { 836, 600 }, { 0, 65, 836, 262 } },
        { { 1672, 1200 }, { 0, 130, 1672, 525 } },
        { { 1000, 941 }, { 0, 189, 1000, 314 } },
    };
    for (const auto& [size, viewport] : cases)
        EXPECT_EQ (CindralEditor::glassViewportFor (size.x, size.y), viewport) << size.toString();

    EditorRig rig;
    EXPECT_EQ (rig->glass(), CindralEditor::glassViewportFor (1024, 576));
    rig->setSize (836, 600);
    EXPECT_EQ (rig->glass(), juce::Rectangle<int> (0, 65, 836, 262));
}

//==============================================================================
TEST (CindralEditor, opensWithoutAnUndoStepInTheStoredLandscapeOnTheChannelTheVariableNames)
{
    auto& settings = wendmark::appkit::SettingsStore::forProduct (kestrune::testing::cindralProduct());
    settings.set ("landscape", "still");
    settings.set ("landscape_fps", 30);
    EditorRig rig;
    auto& workspace = rig.processor->workspace();
    workspace.beginChange(); // unrecorded, as a restored session
    rig.processor.engine().selectChannel (0);
    workspace.endChange();
    const ScopedVariable channel ("CINDRAL_CHANNEL", "1");
    rig.editor = std::make_unique<CindralEditor> (*rig.processor);
    EXPECT_TRUE (workspace.activeHistory().undoSteps.empty());
    EXPECT_EQ (workspace.changeDepthNow(), 0);
    EXPECT_EQ (rig.processor.active(), 1);
    EXPECT_EQ (rig->channelLever.place, 1);
    EXPECT_EQ (rig->windscreen->mode(), 2);
    EXPECT_EQ (rig->windscreen->targetFramesPerSecond(), 30);
    EXPECT_EQ (rig->windscreen->gear.load(), 2);
    EXPECT_EQ (rig->windscreen->getParentComponent(), &rig->face);
    EXPECT_EQ (rig->face.getIndexOfChildComponent (rig->windscreen.get()), 0);
    EXPECT_EQ (rig->windscreen->getBounds(), juce::Rectangle<int> (0, 0, 1672, 525));
    settings.set ("landscape", "forest");
    settings.set ("landscape_fps", 60);
}

TEST (CindralEditor, anEmptyChannelVariableKeepsTheStoredChannelAndOneWithoutDigitsOpensTheFirst)
{
    EditorRig rig;
    for (const auto& [text, expected] : { std::pair { "", 1 }, std::pair { "abc", 0 } })
    {
        rig.processor.engine().selectChannel (1);
        const ScopedVariable channel ("CINDRAL_CHANNEL", text);
        rig.editor = std::make_unique<CindralEditor> (*rig.processor);
        EXPECT_EQ (rig.processor.active(), expected) << text;
        EXPECT_EQ (rig->channelLever.place, expected) << text;
    }
}

TEST (CindralEditor, aFailureWhileItIsBuiltLeavesNoOpenWorkspaceChange)
{
    EditorRig rig;
    rig.editor.reset();
    CindralEditor::afterChangeOpened = [] { throw std::runtime_error ("built halfway"); };
    EXPECT_THROW (CindralEditor editor (*rig.processor), std::runtime_error);
    CindralEditor::afterChangeOpened = nullptr;
    EXPECT_EQ (rig.processor->workspace().changeDepthNow(), 0);
    EXPECT_TRUE (rig.processor->workspace().activeHistory().undoSteps.empty());
}

//==============================================================================
TEST (CindralBindings, theCompressorKnobTravelsHalfwayAtMinus24DecibelsAndAFullDragSetsMinus48)
{
    EditorRig rig;
    rig.processor.set ("comp_threshold", -24.0f);
    EXPECT_FLOAT_EQ (rig->compKnob.value, 0.5f);
    EXPECT_EQ (rig->readouts[1]->text, "-24 dB");
    rig->compKnob.onDragStart();
    rig->compKnob.onChange (1.0f);
    rig->compKnob.onDragEnd();
    EXPECT_FLOAT_EQ (rig.value ("comp_threshold"), -48.0f);
    EXPECT_EQ (rig->readouts[1]->text, "-48 dB");
}

TEST (CindralBindings, aToneReadoutSaysTheCutInDecibelsFullyDownAndTheBoostFullyUp)
{
    // A knob centred on its reference that cuts 15 dB and boosts 6 dB.
    auto bass = fixtures::knob ("Bass");
    bass["sections"][0]["range_db"] = { -15, 6 };
    EditorRig rig (devicesWith (nlohmann::json::array ({ bass })));
    const auto id = rig.processor.channels().toneParameter (rig.processor.active(), 0);
    ASSERT_TRUE (id.isNotEmpty());
    const std::pair<float, const char*> cases[] { { 0.0f, "-15.0 dB" }, { 0.25f, "-7.5 dB" }, { 0.5f, "0.0 dB" }, { 0.75f, "+3.0 dB" }, { 1.0f, "+6.0 dB" } };
    for (const auto& [value, text] : cases)
    {
        rig.processor.set (id, value);
        EXPECT_EQ (rig->readouts[9]->text, text) << value;
    }
}

TEST (CindralBindings, theMidFaderOfTheAmpEqSpansTwoHundredToThreeThousandHertz)
{
    EditorRig rig;
    const auto id = params::eqBandHzId (0);
    const std::tuple<float, float, const char*> cases[] {
        { 150.0f, 0.0f, "200 Hz" },
        { 200.0f, 0.0f, "200 Hz" },
        { 3000.0f, 1.0f, "3.0 kHz" },
        { 774.6f, 0.5f, "775 Hz" },
        { 1200.0f, -1.0f, "1.2 kHz" },
    };
    for (const auto& [hz, travel, text] : cases)
    {
        rig.processor.set (id, hz);
        if (travel >= 0.0f)
        {
            EXPECT_NEAR (rig->midFreqFader.value, travel, 1.0e-4f) << hz;
        }
        EXPECT_EQ (rig->readouts[3]->text, text) << hz;
    }
    rig->midFreqFader.onDragStart();
    rig->midFreqFader.onChange (0.5f);
    rig->midFreqFader.onDragEnd();
    EXPECT_NEAR (rig.value (id), 774.6f, 0.5f);
}

TEST (CindralBindings, theCabinetSwitchDimsTheMixFaderAndAPickNeedsAPreview)
{
    EditorRig rig;
    for (const auto& [on, alpha] : { std::pair { 0.0f, 0.5f }, std::pair { 1.0f, 1.0f } })
    {
        rig.processor.set ("cab_on", on);
        EXPECT_EQ (rig->diCabFader.isEnabled(), on > 0.5f);
        EXPECT_NEAR (rig->diCabFader.getAlpha(), alpha, 0.01f); // kept in eight bits
        EXPECT_EQ (rig->cabinetSwitch.position, static_cast<int> (on));
    }

    auto& channels = rig.processor.channels();
    const int before = channels.currentCabinet();
    const int other = before == 1 ? 2 : 1;
    rig->cabinetScreen.onCommit (other);
    EXPECT_EQ (channels.currentCabinet(), before);
    EXPECT_EQ (rig->pendingCabinet, -1);

    rig->cabinetScreen.onPick (other);
    EXPECT_EQ (rig->pendingCabinet, other);
    EXPECT_EQ (rig->cabinetCaption(), rig->slotCaption (other));
    rig->cabinetScreen.onCommit (other);
    EXPECT_EQ (channels.currentCabinet(), other);
    EXPECT_EQ (rig->pendingCabinet, -1);
}

TEST (CindralBindings, theAmpsSteppedSwitchesMapTheirPositionsOntoTheirSteps)
{
    {
        EditorRig plain;
        EXPECT_FALSE (plain->ultraLoSwitch.isVisible());
        EXPECT_FALSE (plain->ultraHiSwitch.isVisible());
    }

    EditorRig rig (devicesWith (nlohmann::json::array ({ threeWaySwitch ("Ultra Lo"), fixtures::bandSwitch ("Ultra Hi") })));
    auto& channels = rig.processor.channels();
    const int channel = rig.processor.active();
    ASSERT_TRUE (rig->ultraLoSwitch.isVisible());
    ASSERT_TRUE (rig->ultraHiSwitch.isVisible());
    const auto lo = channels.switchParameter (channel, 0);
    const auto hi = channels.switchParameter (channel, 1);

    for (const auto& [position, value] : { std::pair { 0, 0.0f }, std::pair { 1, 0.5f }, std::pair { 2, 1.0f } })
    {
        rig->ultraLoSwitch.onChange (position);
        EXPECT_FLOAT_EQ (rig.value (lo), value) << position;
    }
    for (const auto& [position, value] : { std::pair { 1, 1.0f }, std::pair { 0, 0.0f } })
    {
        rig->ultraHiSwitch.onChange (position);
        EXPECT_FLOAT_EQ (rig.value (hi), value) << position;
    }
    rig.processor.set (lo, 0.5f);
    EXPECT_EQ (rig->ultraLoSwitch.position, 1);
}

TEST (CindralBindings, namesEachFilterSwitchAboveItWhileThePointerIsOnIt)
{
    EditorRig rig;
    for (const auto& [slide, help] : { std::pair { &rig->lowCutSwitch, choices::bassHpfHelp }, std::pair { &rig->highCutSwitch, choices::bassLpfHelp } })
    {
        slide->mouseEnter (kestrune::testing::mouseEventAt (*slide, { 4.0f, 4.0f }));
        EXPECT_EQ (rig->nameTag.text, help);
        EXPECT_TRUE (rig->nameTag.isVisible());
        kestrune::testing::leave (*slide);
        EXPECT_TRUE (rig->nameTag.text.isEmpty());
    }
}

TEST (CindralBindings, theSceneHearsOnlyWhileLitByTheBassAndTakesEachReadingOnce)
{
    EditorRig rig;
    auto* lit = prefs::viewLitByGuitar (rig.processor->getProduct());
    const bool was = lit->load();
    lit->store (false);
    EXPECT_FALSE (rig->windscreen->listening());
    lit->store (true);
    EXPECT_TRUE (rig->windscreen->listening());
    lit->store (was);

    auto& meters = rig.processor->renderChain().published().meters;
    meters.sceneInputPeak = 0.5f;
    meters.sceneInputOnset = 0.25f;
    meters.inputLevelDb = -20.0f;
    const auto first = rig->windscreen->ear();
    EXPECT_FLOAT_EQ (first.level, 0.5f);
    EXPECT_FLOAT_EQ (first.light, 0.25f);
    const auto second = rig->windscreen->ear();
    EXPECT_NEAR (second.level, 0.1f, 1.0e-6f);
    EXPECT_FLOAT_EQ (second.light, 1.0f);
}

//==============================================================================
TEST (CindralHooks, theShownChannelMovesTheLeverUnlessItIsHeldAndAlwaysSetsTheGear)
{
    EditorRig rig;
    auto& lever = rig->channelLever;
    const std::tuple<int, bool, int, int> cases[] {
        // channel, held, lever stop after, gear
        { -1, false, 0, 1 },
        { 5, false, 1, 2 },
        { 0, true, 1, 1 },
        { 1, false, 1, 2 },
    };
    for (const auto& [channel, held, stop, gear] : cases)
    {
        lever.dragging = held;
        rig->channelShown (channel);
        EXPECT_EQ (lever.place, stop) << channel;
        EXPECT_EQ (rig->windscreen->gear.load(), gear) << channel;
    }
    lever.dragging = false;
}

TEST (CindralHooks, numberKeysPickTheLeversStops)
{
    EditorRig rig;
    rig->selectChannel (0);
    auto& lever = rig->channelLever;
    std::vector<int> picked;
    const auto pick = lever.onPlace;
    lever.onPlace = [&picked, pick] (int stop) {
        picked.push_back (stop);
        pick (stop);
    };
    EXPECT_FALSE (rig->keyHook (juce::KeyPress ('3')));
    EXPECT_FALSE (rig->keyHook (juce::KeyPress ('0')));
    EXPECT_TRUE (rig->keyHook (juce::KeyPress ('2')));
    EXPECT_EQ (rig.processor.active(), 1);
    lever.dragging = true;
    EXPECT_TRUE (rig->keyHook (juce::KeyPress ('1')));
    EXPECT_EQ (lever.place, 1);
    lever.dragging = false;
    EXPECT_TRUE (rig->keyHook (juce::KeyPress ('1')));
    EXPECT_TRUE (rig->keyHook (juce::KeyPress ('1')));
    EXPECT_TRUE (lever.isTimerRunning());
    EXPECT_EQ (picked, (std::vector<int> { 1, 0 }));
    EXPECT_EQ (rig.processor.active(), 0);
}

TEST (CindralHooks, theWindowMenuChoosesTheLandscapeItsFrameRateAndTheLight)
{
    auto* lit = prefs::viewLitByGuitar (kestrune::testing::cindralProduct());
    lit->store (true);
    EditorRig rig;
    const auto menu = [&rig] {
        juce::PopupMenu m;
        rig->addWindowSections (m);
        return m;
    };
    EXPECT_EQ (menuLines (menu()), (Lines { "[LANDSCAPE]", "The forest #2 ticked", "1993 #3", "Still #4", "60 frames a second #5 ticked",
                                            "30 frames a second #6", "Lit by the bass #7 ticked" }));

    choose (menu(), "1993");
    EXPECT_EQ (setting ("landscape").toString(), "1993");
    EXPECT_EQ (rig->windscreen->mode(), 1);
    choose (menu(), "30 frames a second");
    EXPECT_EQ (static_cast<int> (setting ("landscape_fps")), 30);
    EXPECT_EQ (rig->windscreen->targetFramesPerSecond(), 30);
    choose (menu(), "Lit by the bass");
    EXPECT_FALSE (lit->load());
    EXPECT_FALSE (static_cast<bool> (setting ("view_lit_by_guitar")));
    choose (menu(), "Still");
    EXPECT_EQ (menuLines (menu()), (Lines { "[LANDSCAPE]", "The forest #2", "1993 #3", "Still #4 ticked", "60 frames a second #5 disabled",
                                            "30 frames a second #6 ticked disabled", "Lit by the bass #7" }));

    rig->newOpenGLContextCreated(); // no GL here: the GPU view fails
    EXPECT_EQ (menuLines (menu())[1], "The forest #2 disabled");

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    EditorRig standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    juce::PopupMenu inStandalone;
    standalone->addWindowSections (inStandalone);
    const auto lines = menuLines (inStandalone);
    ASSERT_EQ (lines.size(), 9u);
    EXPECT_EQ (lines[0], "[WINDOW]");
    EXPECT_EQ (lines[1], "Full screen #2");
    EXPECT_EQ (lines[2], "[LANDSCAPE]");
    EXPECT_EQ (lines[3], "The forest #4");
    wendmark::appkit::SettingsStore::forProduct (kestrune::testing::cindralProduct()).set ("landscape", "forest");
    wendmark::appkit::SettingsStore::forProduct (kestrune::testing::cindralProduct()).set ("landscape_fps", 60);
    lit->store (true);
}

TEST (CindralHooks, theToneRingsFollowTheKnobPlacesAndTheBigRingsStay)
{
    EditorRig rig;
    ASSERT_EQ (rig->rings.size(), 8u);
    const auto driveRing = rig->rings[0]->getBounds();
    const auto compRing = rig->rings[1]->getBounds();

    face::Markings two;
    two.toneScale = 0.5f;
    two.knobs.resize (2);
    two.knobs[0].box = { 600.0f, 740.0f, 40.0f, 40.0f }; // centre (620, 760)
    two.knobs[1].box = { 700.0f, 740.0f, 40.0f, 40.0f };
    rig->showMarkings (two);
    // Radius 17.5 and width 1.25; D = 2 × (17.5 + 1.25 + 8) = 53.5 around the centre.
    EXPECT_EQ (rig->rings[2]->getBounds(), juce::Rectangle<int>::leftTopRightBottom (593, 733, 647, 787));
    EXPECT_FLOAT_EQ (rig->rings[2]->radius, 17.5f);
    EXPECT_FLOAT_EQ (rig->rings[2]->width, 1.25f);
    for (size_t i = 2; i < 8; ++i)
        EXPECT_EQ (rig->rings[i]->isVisible(), i < 4) << i;

    face::Markings eight;
    eight.knobs.resize (8);
    rig->showMarkings (eight);
    for (size_t i = 2; i < 8; ++i)
        EXPECT_TRUE (rig->rings[i]->isVisible()) << i;
    EXPECT_EQ (rig->rings[0]->getBounds(), driveRing);
    EXPECT_EQ (rig->rings[1]->getBounds(), compRing);
}

//==============================================================================
// The shipped art as the edition's amp picture paints it, with its panels swapped back, its drive
// seat enlarged and its slots built: every control stands in its seat, the tone knobs in the
// well of their row (which holds one to three of them), and none of the placement pattern's marks
// shows.
TEST (CindralEditor, everyControlStandsInItsSeatOfTheShippedArt)
{
    EditorRig rig;
    ASSERT_TRUE (cindral::artwork().dashboard.isValid());
    const auto face = kestrune::testing::paintComponent (*rig->picture);
    ASSERT_EQ (face.getBounds(), juce::Rectangle<int> (0, 0, 1672, 941));

    const auto isToneKnob = [&rig] (juce::Component& c) {
        return std::any_of (rig->toneKnobs.begin(), rig->toneKnobs.end(), [&c] (const auto& knob) { return knob.get() == &c; });
    };
    // The slide switches draw their track from the art themselves: checked below.
    const auto checks = kestrune::testing::checkSeats (rig->face, face, [&] (juce::Component& c) {
        return isToneKnob (c) || dynamic_cast<cindral::SlideSwitch*> (&c) != nullptr;
    });
    EXPECT_GE (checks.size(), 25u);
    for (const auto& check : checks)
    {
        ASSERT_TRUE (check.seat) << check.control;
        EXPECT_LE (check.seat->getDistanceFrom (check.centre), 2.0f) << check.control << " seat " << check.seat->toString();
    }
    // The drive's and the compressor's rings lie inside their seats.
    EXPECT_EQ (kestrune::testing::ringsOutsideTheirSeats (rig->face, checks), std::vector<juce::String>());

    const auto& row = cindral::facePlaces().tones;
    const juce::Point<float> rowCentre { row.x + row.width / 2.0f, row.y + row.height / 2.0f };
    const auto well = kestrune::testing::rectangularSeatCentre (face, rowCentre, 200.0f);
    ASSERT_TRUE (well);
    EXPECT_LE (well->getDistanceFrom (rowCentre), 2.0f) << well->toString();
    int tones = 0;
    for (const auto& knob : rig->toneKnobs)
        if (knob->isVisible())
        {
            ++tones;
            // The knob and its ring lie on the well's floor: no rim between its centre and its edge.
            const auto inside = kestrune::testing::roundSeat (face, knob->getBounds().toFloat().getCentre(), 40.0f);
            EXPECT_FALSE (inside) << knob->getBounds().toString();
        }
    EXPECT_EQ (tones, 3);

    for (auto* slide : { &rig->lowCutSwitch, &rig->highCutSwitch, &rig->cabinetSwitch })
    {
        ASSERT_TRUE (slide->art.isValid());
        const auto middle = slide->art.getBounds().toFloat().getCentre();
        const auto track = kestrune::testing::rectangularSeatCentre (slide->art, middle, 40.0f);
        ASSERT_TRUE (track);
        EXPECT_LE (track->getDistanceFrom (middle), 1.0f);
    }

    int marks = 0;
    for (int y = 0; y < face.getHeight(); ++y)
        for (int x = 0; x < face.getWidth(); ++x)
        {
            const auto pixel = face.getPixelAt (x, y);
            for (const auto& mark : { kestrune::testing::placementOutline, kestrune::testing::placementForeign })
                marks += std::abs (pixel.getRed() - mark.getRed()) <= 12 && std::abs (pixel.getGreen() - mark.getGreen()) <= 12
                                 && std::abs (pixel.getBlue() - mark.getBlue()) <= 12 && pixel.getAlpha() > 200
                             ? 1
                             : 0;
        }
    EXPECT_EQ (marks, 0);
}
