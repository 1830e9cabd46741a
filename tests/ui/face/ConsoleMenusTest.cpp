#include "ConsoleFixture.h"

#include "IrFileBytes.h"

#include "MenuCatcher.h"
#include "TempoHead.h"
#include "MessageLoop.h"
#include "WidgetHarness.h"
#include "cabir/IrLibrary.h"
#include "face/CabPanel.h"
#include "face/MidiPanel.h"
#include "kit/StandaloneLink.h"
#include "chrome/UiServices.h"
#include "processor/SavedState.h"
#include "processor/DemoLoops.h"
#include "processor/PreferenceCells.h"
#include "processor/SettingsStore.h"
#include "tables/ConsoleKeys.h"

#include <gtest/gtest.h>

#include <set>

using namespace kestruneamp;
using kestrune::testing::menuLines;
using kestrune::testing::TempoHead;
using kestrune::testing::console::ConsoleRig;
using Lines = std::vector<std::string>;

namespace
{
// Answers every dialog at once, as the test says, and keeps what was shown.
struct AnsweringServices : UiServices
{
    void showMessage (juce::Component& owner, bool warning, const juce::String& title, const juce::String& message) override
    {
        owners.insert (&owner);
        messages.add ((warning ? "! " : "") + title + ": " + message);
    }
    void askQuestion (juce::Component& owner, const juce::String& title, const juce::String& message, const juce::String& yes,
                      const juce::String& no, std::function<void (bool)> answer) override
    {
        owners.insert (&owner);
        questions.add (title + ": " + message + " [" + yes + "/" + no + "]");
        answer (yes_);
    }
    void askText (juce::Component& owner, const juce::String& title, const juce::String& initialText,
                  std::function<void (const juce::String&)> onOk) override
    {
        owners.insert (&owner);
        prompts.add (title + ": " + initialText);
        if (typed)
            onOk (*typed);
    }
    void chooseFiles (ChooserSlot& slot, const FileQuery& query, std::function<void (const juce::Array<juce::File>&)> chosen) override
    {
        slots.push_back (&slot);
        queries.push_back (query);
        chosen (files);
    }
    bool openPage (const juce::String&) override { return true; }

    bool yes_ = true;
    std::optional<juce::String> typed;
    juce::Array<juce::File> files;
    juce::StringArray messages, questions, prompts;
    std::vector<FileQuery> queries;
    std::set<juce::Component*> owners; // of the boxes
    std::vector<ChooserSlot*> slots;
};

const juce::PopupMenu* subMenu (const juce::PopupMenu& menu, const juce::String& startingWith)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text.startsWith (startingWith))
            return it.getItem().subMenu.get();
    return nullptr;
}

// Runs the action of the item with the text, as the framework does when the item is chosen.
void choose (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text && it.getItem().action)
        {
            it.getItem().action();
            return;
        }
    ADD_FAILURE() << "no item " << text;
}

juce::String setting (const Product& product, const juce::Identifier& key)
{
    return wendmark::appkit::SettingsStore::forProduct (product).get (key, "").toString();
}

// A component that says when it goes.
struct Watched : juce::Component
{
    explicit Watched (bool& goneFlag) : gone (goneFlag) {}
    ~Watched() override { gone = true; }
    bool& gone;
};

size_t undoSteps (AmpProcessor& processor)
{
    processor.workspace().flushPending();
    return processor.workspace().activeHistory().undoSteps.size();
}
} // namespace

TEST (ConsoleMenus, theTunerOutputAndRegisterMenusReadAsTheyShould)
{
    ConsoleRig rig;
    auto& console = *rig;
    auto& p = rig.processor;
    *prefs::tunerReferenceHz (p->getProduct()) = 440;
    *prefs::tunerDisplay (p->getProduct()) = 2;
    p.set ("tuner_on", 0.0f);

    const auto tuner = console.buildTunerMenu();
    EXPECT_EQ (menuLines (tuner), (Lines { "[TUNER]", "On #2", "Mute the amp #3 disabled", "Reference  A = 440 Hz #0 >", "Display  Poly #0 >" }));
    EXPECT_EQ (menuLines (*subMenu (tuner, "Reference")),
               (Lines { "432 Hz #1", "436 Hz #2", "437 Hz #3", "438 Hz #4", "439 Hz #5", "440 Hz #6 ticked", "441 Hz #7", "442 Hz #8",
                        "443 Hz #9", "444 Hz #10", "445 Hz #11" }));
    EXPECT_EQ (menuLines (*subMenu (tuner, "Display")), (Lines { "Needle #1", "Strobe #2" }));
    choose (tuner, "436 Hz");
    EXPECT_EQ (*prefs::tunerReferenceHz (p->getProduct()), 436);
    EXPECT_EQ (setting (p->getProduct(), "tuner_reference_hz"), "436");

    p.set ("limiter_on", 0.0f);
    p.set ("limiter_ceiling", -1.04f);
    EXPECT_EQ (menuLines (console.buildOutputMenu()),
               (Lines { "[LIMITER]", "On #2", "[CEILING]", "-0.1 dB #4 disabled", "-0.3 dB #5 disabled", "-0.5 dB #6 disabled",
                        "-1.0 dB #7 ticked disabled", "-2.0 dB #8 disabled", "-3.0 dB #9 disabled" }));

    EXPECT_EQ (menuLines (console.buildRegisterMenu (1)), (Lines { "Copy B to A #1", "Copy B to C #3", "Copy B to D #4" }));
    p.set ("delay_mix", 33.0f);
    choose (console.buildRegisterMenu (0), "Copy A to C");
    ASSERT_TRUE (p->workspace().slot (2).has_value());
    EXPECT_EQ (p->workspace().activeSlot(), 0);
}

TEST (ConsoleMenus, theGateMenuTicksTheNearestThresholdAndDisablesItsSubMenusWhileOff)
{
    ConsoleRig rig;
    auto& console = *rig;
    const struct
    {
        float threshold;
        const char* ticked;
    } cases[] { { -47.0f, "-45 dB" }, { -48.0f, "-50 dB" }, { -12.0f, "-10 dB" } };
    for (const auto& c : cases)
    {
        rig.processor.set ("gate_on", 1.0f);
        rig.processor.set ("gate_threshold", c.threshold);
        const auto menu = console.buildGateMenu();
        const auto* thresholds = subMenu (menu, "Threshold  ");
        ASSERT_NE (thresholds, nullptr);
        juce::StringArray ticked;
        for (juce::PopupMenu::MenuItemIterator it (*thresholds); it.next();)
            if (it.getItem().isTicked)
                ticked.add (it.getItem().text);
        EXPECT_EQ (ticked, juce::StringArray (c.ticked)) << c.threshold;
    }

    rig.processor.set ("gate_on", 0.0f);
    EXPECT_EQ (menuLines (console.buildGateMenu()), (Lines { "[GATE]", "Learn #2", "On #3", "Threshold  -12 dB #0 disabled >",
                                                             "Closes  Normal #0 disabled >", "Mutes at  End #0 disabled >" }));
}

TEST (ConsoleMenus, theInputAndSettingsMenusFollowTheInputsTheWrapperAndTheDemoLoops)
{
    {
        ConsoleRig rig;
        auto& console = *rig;
        juce::PopupMenu input;
        ASSERT_TRUE (console.addInputLines (input, true));
        EXPECT_EQ (menuLines (input), (Lines { "[IN  Left]", "Left #2 ticked", "Right #3", "L+R, combs a DI with a mic #4" }));
        choose (input, "Right");
        EXPECT_EQ (rig.processor->inputMode(), 1);

        EXPECT_EQ (menuLines (console.buildSettingsMenu()),
                   (Lines { "[INPUT]", "IN  Right #0 >", "DRIVE turns  Smoothly #0 >", "[OUTPUT]", "Mono #5 ticked", "Stereo #6",
                            "Stereo Space #7", "[GATE]", "Learn #9", "On #10" }));

        // With one input the input menu gives way to the settings menu, whose input line goes.
        ASSERT_TRUE (rig.processor->setChannelLayoutOfBus (true, 0, juce::AudioChannelSet::mono()));
        kestrune::testing::MenuCatcher catcher;
        console.showInputMenu();
        ASSERT_EQ (catcher.shown.size(), 1u);
        EXPECT_EQ (menuLines (catcher.last().menu)[0], "[INPUT]");
        EXPECT_EQ (menuLines (catcher.last().menu)[1], "DRIVE turns  Smoothly #0 >");
    }

    // The standalone wrapper adds its window section; a demo loop on disk adds the demo section.
    const auto& table = demoLoops (true);
    const auto loops = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (table.folder);
    loops.getChildFile (table.files[0]).create();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    ConsoleRig rig;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    const auto lines = menuLines (rig->buildSettingsMenu());
    loops.deleteRecursively();
    ASSERT_GE (lines.size(), 3u);
    EXPECT_EQ (lines[0], "[WINDOW]");
    EXPECT_EQ (lines[1], "Full screen #2");
    const auto demo = std::find (lines.begin(), lines.end(), "[DEMO]");
    ASSERT_NE (demo, lines.end());
    EXPECT_EQ (*(demo + 1), "Play #" + std::to_string (demo - lines.begin() + 2));
    EXPECT_EQ (static_cast<int> (lines.end() - demo), 2 + table.names.size());
    EXPECT_NE ((demo + 2)->find ("ticked"), std::string::npos); // the first loop while none is loaded

    // With the standalone holder the MIDI command panel follows the gate, on the sheet.
    const auto before = standaloneLink::hooks();
    standaloneLink::Hooks holder;
    holder.holderExists = [] { return true; };
    standaloneLink::install (holder);
    const auto menu = rig->buildSettingsMenu();
    const auto withMidi = menuLines (menu);
    const auto on = std::find_if (withMidi.begin(), withMidi.end(), [] (const std::string& line) { return line.rfind ("On #", 0) == 0; });
    ASSERT_LT (on + 2, withMidi.end());
    EXPECT_EQ (*(on + 1), "---");
    EXPECT_EQ ((on + 2)->rfind ("MIDI... #", 0), 0u);
    choose (menu, "MIDI...");
    ASSERT_NE (rig->sheet, nullptr);
    EXPECT_NE (dynamic_cast<face::MidiPanel*> (rig->sheet->content.get()), nullptr);
    standaloneLink::install (before);
}

TEST (ConsoleMenus, theDriveDelayAndReverbMenusHaveTheirOwnIds)
{
    ConsoleRig rig;
    auto& console = *rig;
    EXPECT_EQ (menuLines (console.buildDriveMenu()),
               (Lines { "[DRIVE TURNS]", "Smoothly #1 ticked", "In steps #2", "---", "Save the nearest capture as .nam... #3" }));
    choose (console.buildDriveMenu(), "In steps");
    EXPECT_TRUE (console.driveSteps);
    EXPECT_EQ (setting (rig.processor->getProduct(), face::keys::driveSteps), "1");
    EXPECT_EQ (rig.processor.value ("preamp_smooth"), 0.0f);
    EXPECT_EQ (menuLines (console.buildDriveMenu())[4], "Save the current sound as .nam... #3");

    rig.processor.set ("delay_div", 5.0f);
    auto delay = menuLines (console.buildDelayMenu());
    ASSERT_EQ (delay.size(), 15u);
    EXPECT_EQ (delay[0], "1/1 #1");
    EXPECT_EQ (delay[5], "1/4 #6 ticked");
    EXPECT_EQ (delay[12], "1/16T #13");
    EXPECT_EQ (delay[14], "HOST  (no tempo) #-1 disabled");
    TempoHead head;
    head.bpm = 120.0;
    rig.processor->setPlayHead (&head);
    rig.processor->renderChain().refreshDelayTempo();
    EXPECT_EQ (menuLines (console.buildDelayMenu())[14], "HOST  120.0 BPM #-1 disabled");
    console.delayChosen (13);
    EXPECT_EQ (rig.processor.value ("delay_div"), 12.0f);
    rig.processor->setPlayHead (nullptr);

    rig.processor.set ("reverb_type", 3.0f);
    EXPECT_EQ (menuLines (console.buildReverbMenu()),
               (Lines { "Ambience #1", "Room #2", "Hall #3", "Plate #4 ticked", "Spring #5", "Modulated #6", "---", "[PLACE]",
                        "PRE, before the cabinet #9001 ticked", "POST, after the cabinet #9002" }));
    console.reverbChosen (9002);
    EXPECT_EQ (rig.processor.value ("reverb_place"), 1.0f);
    EXPECT_EQ (rig.processor.value ("reverb_type"), 3.0f);
    console.reverbChosen (2);
    EXPECT_EQ (rig.processor.value ("reverb_type"), 1.0f);
}

TEST (ConsoleMenus, theDrawnCabinetMenuListsTheLineupsSlotsAndOff)
{
    ConsoleRig rig;
    auto& console = *rig;
    rig.processor.channels().setCabOn (false);
    const auto lines = menuLines (console.buildDrawnCabsMenu());
    const auto slots = rig.processor.lineup().cabinetSlots.size();
    ASSERT_EQ (lines.size(), slots + 3);
    EXPECT_EQ (lines.front(), "[CABINET]");
    EXPECT_EQ (lines.back(), "OFF #" + std::to_string (slots + 2) + " ticked");
    for (size_t i = 1; i <= slots; ++i)
        EXPECT_EQ (lines[i].find ("ticked"), std::string::npos);
    choose (console.buildDrawnCabsMenu(), "OFF");
    EXPECT_TRUE (rig.processor.channels().isCabOn());
}

TEST (ConsoleMenus, anItemChosenAfterTheConsoleIsGoneDoesNothing)
{
    ConsoleRig rig;
    rig.processor.set ("limiter_on", 1.0f);
    const auto menu = rig->buildOutputMenu();
    rig.console.reset();
    choose (menu, "On");
    EXPECT_EQ (rig.processor.value ("limiter_on"), 1.0f);
}

TEST (ConsoleMenus, theGateKeyTogglesAndACaptionStaysForItsOwnMomentAndLearningCancelsAHumTake)
{
    ConsoleRig rig;
    auto& console = *rig;
    const auto before = rig.processor.value ("gate_on");
    console.toggleGate();
    EXPECT_NE (rig.processor.value ("gate_on"), before);
    kestrune::testing::pumpMessages (1000);
    console.toggleGate();
    EXPECT_EQ (rig.processor.value ("gate_on"), before);
    EXPECT_EQ (console.nameTag.text, before > 0.5f ? "GATE ON" : "GATE OFF");
    kestrune::testing::pumpMessages (700); // the first caption's moment is over, the second's is not
    EXPECT_FALSE (console.nameTag.text.isEmpty());
    EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&] { return console.nameTag.text.isEmpty(); }, 2000));

    console.humLearner.start();
    ASSERT_TRUE (console.humLearner.isActive());
    console.startGateLearn();
    EXPECT_FALSE (console.humLearner.isActive());
    EXPECT_TRUE (console.gateLearner.isActive());
}

TEST (ConsoleMenus, aNewSheetReplacesTheOldOneAndItsCloseRemovesItOneTurnLater)
{
    ConsoleRig rig;
    auto& console = *rig;
    bool firstGone = false, secondGone = false;
    console.showSheet (std::make_unique<Watched> (firstGone));
    auto* first = console.sheet.get();
    console.showSheet (std::make_unique<Watched> (secondGone));
    EXPECT_TRUE (firstGone);
    EXPECT_NE (console.sheet.get(), first);
    EXPECT_EQ (console.sheet->getBounds(), console.getLocalBounds());

    console.sheet->onDismiss();
    EXPECT_FALSE (secondGone); // not from inside its own callback
    kestrune::testing::drainMessages();
    EXPECT_TRUE (secondGone);
    EXPECT_EQ (console.sheet, nullptr);
}

TEST (ConsoleMenus, underAHostTempoTheDelayReadoutDropsItsTempoAndTapsDoNothing)
{
    auto places = kestrune::testing::console::consolePlaces();
    places.showPlates = true;
    ConsoleRig rig (places);
    auto& console = *rig;
    EXPECT_TRUE (console.tapEnabled);
    EXPECT_TRUE (console.bpmLegend.isVisible());

    TempoHead head;
    head.bpm = 120.0;
    rig.processor->setPlayHead (&head);
    rig.processor->renderChain().refreshDelayTempo();
    console.refreshDelayReadout();
    EXPECT_FALSE (console.tapEnabled);
    EXPECT_FALSE (console.bpmLegend.isVisible());
    EXPECT_EQ (console.bpmLegend.getWidth(), 0);
    const auto area = places.sliderNames[1];
    const auto pair = console.tapLegend.getBounds().getUnion (console.divisionLegend.getBounds());
    EXPECT_NEAR (pair.getCentreX(), area.getCentreX(), 1.5f);

    const auto bpm = rig.processor.value ("delay_bpm");
    console.tap();
    console.tap();
    EXPECT_EQ (rig.processor.value ("delay_bpm"), bpm);
    EXPECT_FALSE (console.tapTempo.isActive());
    rig.processor->setPlayHead (nullptr);
}

TEST (ConsoleMenus, aTapRunIsOneStepThatAMenuOrAnUndoClosesFirst)
{
    kestrune::testing::ManualClock clock;
    ConsoleRig rig;
    auto& console = *rig;
    auto& processor = *rig.processor;
    const auto steps = undoSteps (processor);

    console.tap();
    clock.advanceMs (400);
    console.tap();
    EXPECT_EQ (rig.processor.value ("delay_bpm"), 150.0f);
    EXPECT_TRUE (console.after.isTimerRunning());
    kestrune::testing::MenuCatcher catcher;
    console.showGateMenu();
    EXPECT_FALSE (console.tapTempo.isActive());
    EXPECT_FALSE (console.after.isTimerRunning());
    ASSERT_EQ (undoSteps (processor), steps + 1);
    EXPECT_EQ (processor.workspace().activeHistory().undoSteps.back().label, "Tap tempo");

    // Undo in the middle of a run first closes the run, so the undo takes its tempo back.
    const auto tempo = rig.processor.value ("delay_bpm");
    console.tap();
    clock.advanceMs (250);
    console.tap();
    EXPECT_EQ (rig.processor.value ("delay_bpm"), 240.0f);
    console.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_FALSE (console.tapTempo.isActive());
    EXPECT_EQ (rig.processor.value ("delay_bpm"), tempo);
}

TEST (ConsoleMenus, anUndoThatBringsTheSmoothingBackIsRepairedOneTurnLaterByOneResync)
{
    ConsoleRig rig;
    auto& console = *rig;
    auto& workspace = rig.processor->workspace();
    console.setDriveSteps (false); // the machine setting outlives other tests' consoles
    kestrune::testing::drainMessages();
    ASSERT_EQ (rig.processor.value ("preamp_smooth"), 1.0f);

    workspace.beginEdit ("Mix");
    rig.processor.set ("delay_mix", 44.0f);
    workspace.endEdit();
    console.setDriveSteps (true); // silent: no step of its own
    EXPECT_EQ (rig.processor.value ("preamp_smooth"), 0.0f);
    EXPECT_EQ (setting (rig.processor->getProduct(), face::keys::driveSteps), "1");

    workspace.undo(); // back to a state smoothed while the drive now turns in steps
    const auto steps = workspace.activeHistory().undoSteps.size();
    EXPECT_EQ (rig.processor.value ("preamp_smooth"), 1.0f);
    EXPECT_TRUE (console.historyPosted);
    console.refreshHistory(); // a second history change in the same turn posts nothing more
    kestrune::testing::drainMessages();
    EXPECT_FALSE (console.historyPosted);
    EXPECT_EQ (rig.processor.value ("preamp_smooth"), 0.0f);
    EXPECT_EQ (workspace.activeHistory().undoSteps.size(), steps); // the repair is no step

    console.setDriveSteps (false);
    EXPECT_EQ (rig.processor.value ("preamp_smooth"), 1.0f);
    console.setDriveSteps (false); // already smooth: nothing moves
    EXPECT_EQ (rig.processor.value ("preamp_smooth"), 1.0f);
}

TEST (ConsoleMenus, presetCommandsSayWhatFailedAndALoadIsOneStepKeepingTheTrimAndSmoothing)
{
    AnsweringServices services;
    ScopedUiServices scope (services);
    ConsoleRig rig;
    auto& console = *rig;
    auto& presets = console.presetSide;

    EXPECT_EQ (menuLines (console.buildPresetMenu()),
               (Lines { "[No preset]", "---", "Save #1", "Save as\xe2\x80\xa6 #2", "Rename\xe2\x80\xa6 #3 disabled", "Delete #4 disabled", "---", "Init #5" }));

    rig.processor.set ("delay_mix", 20.0f);
    ASSERT_TRUE (presets.save ("Warm"));
    ASSERT_TRUE (presets.save ("warm"));
    rig.processor.set ("delay_mix", 40.0f);
    const auto lines = menuLines (console.buildPresetMenu());
    EXPECT_EQ (lines[0], "[warm  (changed)]");
    EXPECT_EQ (lines[1], "Warm #100");
    EXPECT_EQ (lines[2], "warm #101 ticked");

    // A load keeps the player's trim and smoothing and is one step.
    rig.processor.set ("in_trim", 3.0f);
    const auto smooth = rig.processor.value ("preamp_smooth");
    const auto steps = undoSteps (*rig.processor);
    console.presetChosen (100, presets.location().names(), presets.currentName(), true);
    EXPECT_EQ (presets.currentName(), "Warm");
    EXPECT_EQ (rig.processor.value ("delay_mix"), 20.0f);
    EXPECT_EQ (rig.processor.value ("in_trim"), 3.0f);
    EXPECT_EQ (rig.processor.value ("preamp_smooth"), smooth);
    ASSERT_EQ (undoSteps (*rig.processor), steps + 1);
    EXPECT_EQ (rig.processor->workspace().activeHistory().undoSteps.back().label, "Load Warm");

    // Not a preset at all: "Not loaded".
    presets.location().fileFor ("Broken").replaceWithText ("not xml");
    console.presetChosen (100, { "Broken" }, presets.currentName(), true);
    EXPECT_EQ (services.messages, juce::StringArray ("! Not loaded: Broken\n\nThis preset is another amp's, or no preset at all."));

    // Delete asks first, then forgets the current preset.
    console.presetChosen (4, presets.location().names(), "Warm", true);
    EXPECT_EQ (services.questions, juce::StringArray ("Delete preset: Delete \"Warm\"? Its file is removed for good. [Delete/Cancel]"));
    EXPECT_FALSE (presets.exists ("Warm"));
    EXPECT_TRUE (presets.currentName().isEmpty());

    // A write that fails says so with the full path; an unusable name says nothing.
    services.typed = "Lost";
    presets.location().fileFor ("Lost").getChildFile ("in the way").create(); // a folder where the file goes
    console.presetChosen (2, {}, "", false);
    EXPECT_EQ (services.messages[1], "! Not saved: " + presets.location().fileFor ("Lost").getFullPathName());
    services.typed = "   ";
    console.presetChosen (1, {}, "", false);
    EXPECT_EQ (services.messages.size(), 2);
    EXPECT_EQ (services.owners, std::set<juce::Component*> { &console }); // every box is the console's
}

namespace
{
const Product& fileCabinetProduct()
{
    return kestrune::testing::withChannelEngine<editions::quorvaleBass, kestrune::testing::channels::fileModeLineup>();
}

// Edition B's console with its cabinet taken from files.
struct FileCabinetRig : ConsoleRig
{
    FileCabinetRig()
        : ConsoleRig (kestrune::testing::console::consolePlaces(),
                      kestrune::testing::channels::devicesFor (kestrune::testing::channels::fileModeLineup()), fileCabinetProduct())
    {
    }
};
} // namespace

TEST (ConsoleMenus, theCabinetPlateKeepsItsStepWhenTheCountChangesAndOneEntryDimsIt)
{
    FileCabinetRig rig;
    auto& console = *rig;
    auto& slider = *console.plates[2];
    auto& model = rig.processor.channels();
    auto listOf = [&model] (int n) {
        model.irFiles.clear();
        for (int i = 0; i < n; ++i)
            model.irFiles.add ("/nowhere/" + juce::String (i) + ".wav");
        model.factoryCount = n;
    };
    const struct
    {
        int before, step, after;
        float value;
    } cases[] { { 5, 3, 3, 1.0f }, { 2, 1, 4, 1.0f / 3.0f } };
    for (const auto& c : cases)
    {
        listOf (c.before);
        console.fitCabinetPlate();
        ASSERT_EQ (slider.steps, c.before);
        slider.value = static_cast<float> (c.step) / static_cast<float> (c.before - 1);
        listOf (c.after);
        console.fitCabinetPlate();
        EXPECT_EQ (slider.steps, c.after);
        EXPECT_FLOAT_EQ (slider.value, c.value);
        EXPECT_TRUE (slider.onStep != nullptr);
        EXPECT_TRUE (slider.isEnabled());
    }

    listOf (1);
    console.fitCabinetPlate();
    EXPECT_EQ (slider.steps, 2);
    EXPECT_TRUE (slider.onStep == nullptr);
    EXPECT_FALSE (slider.isEnabled());
    EXPECT_FLOAT_EQ (slider.getAlpha(), 89.0f / 255.0f);
}

TEST (ConsoleMenus, theCabinetKeysWorkOnTheCurrentUserFileThroughTheirDialogs)
{
    AnsweringServices services;
    ScopedUiServices scope (services);
    FileCabinetRig rig;
    auto& console = *rig;
    auto& model = rig.processor.channels();
    const auto folder = device::IrLibrary::userFolder ("Bass IRs");
    folder.deleteRecursively(); // what other tests dropped there
    folder.createDirectory();
    for (const auto* name : { "a.wav", "b.wav", "c.wav" })
    {
        const auto bytes = kestrune::testing::wavBytes ({ 0.5f, 0.25f, 0.0f }, { 24, false, 1, 48000.0 });
        folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
    }
    model.reloadIrList();
    console.cabinetsChanged();
    auto state = rig.processor->parameters().state;
    auto makeCurrent = [&] (const char* name) {
        state.setProperty (savedstate::userIrKey, "key", nullptr);
        state.setProperty (savedstate::irNameKey, name, nullptr);
    };

    // The panel's pick loads nothing for the current entry but turns a bypassed cabinet on; OK
    // closes the sheet.
    makeCurrent ("b");
    model.setCabOn (false);
    console.showCabs();
    auto* panel = dynamic_cast<face::CabPanel*> (console.sheet->content.get());
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->current, 1);
    panel->onPick (1);
    EXPECT_TRUE (model.isCabOn());
    EXPECT_EQ (model.irIndex(), 1);
    panel->onDone();
    kestrune::testing::drainMessages();
    EXPECT_EQ (console.sheet, nullptr);

    // A cancelled save chooser leaves the remembered folder alone.
    makeCurrent ("c");
    console.saveCab();
    ASSERT_EQ (services.queries.size(), 1u);
    EXPECT_EQ (services.queries[0].title, "Save the cabinet");
    EXPECT_EQ (services.queries[0].patterns, "*.wav");
    EXPECT_TRUE (setting (rig.processor->getProduct(), face::keys::cabFolder).isEmpty());

    // Removing the last entry moves the choice to the new last one.
    console.removeCab();
    EXPECT_EQ (services.questions, juce::StringArray ("Remove the cabinet?: c\n\nIts file goes to the Trash. [Remove/Cancel]"));
    EXPECT_EQ (model.irFiles.size(), 2);
    EXPECT_EQ (model.irIndex(), 1);

    // A refused rename says so.
    services.typed = ".wav";
    console.renameCab();
    EXPECT_EQ (services.messages,
               juce::StringArray ("! Not renamed: .wav\n\nThere is a cabinet of that name already, or the file would not move."));
    EXPECT_EQ (services.owners, std::set<juce::Component*> { &console });
    EXPECT_EQ (services.slots, std::vector<UiServices::ChooserSlot*> { &console.cabChooser });
    folder.deleteRecursively();
}
