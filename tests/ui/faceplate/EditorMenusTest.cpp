#include "EditorFixture.h"
#include "MenuCatcher.h"

#include "faceplate/EditorMenus.h"
#include "processor/BlockTable.h"
#include "processor/PreferenceCells.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::EditorFixture;
using kestrune::testing::menuLines;
using Lines = std::vector<std::string>;

namespace
{
// Counts the host updates that say non-parameter state changed.
struct HostUpdates : juce::AudioProcessorListener
{
    explicit HostUpdates (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostUpdates() override { processor.removeListener (this); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        count += details.nonParameterStateChanged ? 1 : 0;
    }
    juce::AudioProcessor& processor;
    int count = 0;
};

float dB (EditorFixture& f, const char* id)
{
    auto* p = f.processor.parameter (id);
    return p->convertFrom0to1 (p->getValue());
}

void setDb (EditorFixture& f, const char* id, float db) { f.set (id, f.processor.parameter (id)->convertTo0to1 (db)); }

size_t undoSteps (EditorFixture& f) { return f.processor.workspace().activeHistory().undoSteps.size(); }
} // namespace

TEST (TunerMenu, namesTheDisplayModeAndMutesAsOneUndoStepEachTime)
{
    EditorFixture f;
    auto& editor = f.open();
    const auto& product = f.processor.getProduct();
    kestrune::testing::MenuCatcher menus;

    *prefs::tunerDisplay (product) = 0;
    editor.showTunerMenu ({ 10, 10 });
    EXPECT_EQ (menuLines (menus.last().menu), (Lines { "MUTE #1", "Display  Needle #0 >" }));
    menus.last().choose (101);
    EXPECT_EQ (*prefs::tunerDisplay (product), 1);
    EXPECT_EQ (static_cast<int> (wendmark::appkit::SettingsStore::forProduct (product).get ("tuner_display", -1)), 1);
    EXPECT_EQ (menuLines (editormenus::tunerMenu (product, true)), (Lines { "MUTE #1 ticked", "Display  Strobe #0 >" }));

    const float before = f.value ("tuner_mute");
    f.processor.workspace().flushPending(); // the fixture's own changes are a step of their own
    const auto steps = undoSteps (f);
    for (int i = 0; i < 2; ++i)
    {
        editor.showTunerMenu ({ 10, 10 });
        menus.last().choose (1);
        EXPECT_EQ (undoSteps (f), steps + static_cast<size_t> (i) + 1);
    }
    EXPECT_EQ (f.value ("tuner_mute"), before);

    editormenus::applyTunerChoice (f.processor, 201);
    EXPECT_EQ (*prefs::tunerTuning (product), 5); // "bass-5"
}

TEST (LimiterMenu, presetsSwitchTheLimiterOnAndTickWithinAHundredthOfADecibel)
{
    EditorFixture f;
    auto& editor = f.open();
    kestrune::testing::MenuCatcher menus;

    f.set ("limiter_on", 0.0f);
    setDb (f, "limiter_ceiling", -1.0f);
    editor.showLimiterMenu ({ 10, 10 });
    EXPECT_EQ (menuLines (menus.last().menu), (Lines { "ON #20", "---", "[LIMITER  OFF]", "SAFETY  -0.3 #2", "NORMAL  -1.0 #3",
                                                       "TIGHT   -3.0 #4", "---", "RESET #30" }));
    menus.last().choose (3);
    EXPECT_EQ (f.value ("limiter_on"), 1.0f);
    EXPECT_NEAR (dB (f, "limiter_ceiling"), -1.0f, 0.01f);
    EXPECT_EQ (menuLines (editormenus::limiterMenu (f.processor))[2], "[LIMITER  -1.0 DB]");

    setDb (f, "limiter_ceiling", -0.32f);
    EXPECT_EQ (menuLines (editormenus::limiterMenu (f.processor))[3], "SAFETY  -0.3 #2 ticked");
    setDb (f, "limiter_ceiling", -0.36f);
    EXPECT_EQ (menuLines (editormenus::limiterMenu (f.processor))[3], "SAFETY  -0.3 #2");

    // RESET returns only the ceiling; ON toggles against the value at the moment of the choice.
    const juce::WeakReference<AmpProcessor> owner (&f.processor);
    editormenus::applyLimiterChoice (owner, 30);
    EXPECT_EQ (f.value ("limiter_ceiling"), f.processor.parameter ("limiter_ceiling")->getDefaultValue());
    EXPECT_EQ (f.value ("limiter_on"), 1.0f);
    editormenus::applyLimiterChoice (owner, 20);
    EXPECT_EQ (f.value ("limiter_on"), 0.0f);
}

TEST (LimiterMenu, aChoiceAfterTheEditorClosedStillWritesAndAfterTheProcessorIsGoneWritesNothing)
{
    kestrune::testing::MenuCatcher menus;
    auto survivor = std::make_unique<EditorFixture>();
    auto gone = std::make_unique<EditorFixture>();
    survivor->set ("limiter_on", 0.0f);
    survivor->open().showLimiterMenu ({ 10, 10 });
    gone->open().showLimiterMenu ({ 10, 10 });
    survivor->editor.reset();
    gone.reset();

    menus.shown[0].choose (4);
    menus.shown[1].choose (4);
    EXPECT_EQ (survivor->value ("limiter_on"), 1.0f);
    EXPECT_NEAR (dB (*survivor, "limiter_ceiling"), -3.0f, 0.01f);
}

TEST (InputMenu, choosesTheInputAndTellsTheHostOnlyOnAChange)
{
    EditorFixture f;
    auto& editor = f.open();
    kestrune::testing::MenuCatcher menus;
    HostUpdates updates (f.processor);

    f.processor.setInputMode (0);
    editor.showInputMenu ({ 10, 10 });
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (menuLines (menus.last().menu),
               (Lines { "[IN]", "Left #1000 ticked", "Right #1001", "L+R, combs a DI with a mic #1002" }));
    menus.last().choose (1002);
    EXPECT_EQ (f.processor.inputMode(), 2);
    EXPECT_TRUE (f.processor.isStateDirty());
    EXPECT_EQ (updates.count, 1);

    editor.showInputMenu ({ 10, 10 });
    menus.last().choose (1002); // the ticked one again
    EXPECT_EQ (updates.count, 1);

    // The knob values the handler serves: "Up to" 2000 Hz.
    editor.showInputMenu ({ 10, 10 });
    menus.last().choose (301);
    EXPECT_EQ (prefs::humUpTo (f.processor.getProduct())->load(), 2000.0f);
}

TEST (InputMenu, aMonoLayoutShowsNoMenuAndAnotherChainInStereoDisablesIt)
{
    EditorFixture f;
    auto& editor = f.open();
    kestrune::testing::MenuCatcher menus;
    auto layout = f.processor.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (f.processor.setBusesLayout (layout));
    editor.showInputMenu ({ 10, 10 });
    EXPECT_TRUE (menus.shown.empty());

    static const Product guitarChain = [] {
        auto record = editions::kestruneBass();
        record.chainKind = 0;
        return record;
    }();
    AmpProcessor other (guitarChain);
    auto* stereo = other.parameter ("stereo_mode");
    ASSERT_NE (stereo, nullptr);
    stereo->setValueNotifyingHost (stereo->convertTo0to1 (1.0f));
    const auto menu = editormenus::inputMenu (other);
    ASSERT_TRUE (menu.has_value());
    EXPECT_EQ (menuLines (*menu), (Lines { "[IN  BOTH, IN STEREO]", "Left #1000 disabled", "Right #1001 disabled",
                                           "L+R, combs a DI with a mic #1002 disabled" }));
}

TEST (InputMenu, theHumRowsSwitchTheMainsAndStartTheHumLearn)
{
    EditorFixture f;
    auto& editor = f.open();
    const auto& product = f.processor.getProduct();
    prefs::setHumMains (product, 2);
    prefs::setHumMains (product, 0);

    auto rows = editormenus::humRows (product, f.processor.humAnalysis(), false);
    ASSERT_EQ (rows.size(), 5u);
    EXPECT_FALSE (rows[1].ticked);
    EXPECT_TRUE (rows[3].ticked); // 60 Hz, the last one on
    EXPECT_EQ (rows[4].text, "Auto");
    f.processor.humAnalysis().mode = 3;
    EXPECT_EQ (editormenus::humRows (product, f.processor.humAnalysis(), false)[4].text,
               juce::String::fromUTF8 ("Auto \xe2\x80\x94 listening"));

    editor.applyInputMenuChoice (2, rows, {}); // On: back to the last one
    EXPECT_EQ (prefs::humMains (product)->load(), 2);
    editor.applyInputMenuChoice (3, rows, {});
    EXPECT_EQ (prefs::humMains (product)->load(), 1);
    editor.applyInputMenuChoice (2, rows, {}); // Off
    EXPECT_EQ (prefs::humMains (product)->load(), 0);

    editor.applyInputMenuChoice (1, rows, {});
    EXPECT_TRUE (editor.humLearnerView().isActive());
    EXPECT_EQ (prefs::humMains (product)->load(), 1); // switched on with the last choice
    EXPECT_EQ (editor.learnOverlayView().title, "HUM LEARN");
    EXPECT_TRUE (editor.learnOverlayView().isVisible());
}

TEST (Checklist, writesTheOppositeOfItsRecordedTickAsOneUndoStep)
{
    EditorFixture f;
    f.open();
    const auto entries = editormenus::checklistEntries (f.processor);
    EXPECT_EQ (menuLines (editormenus::checklistMenu (entries)),
               (Lines { "[IN THE STRIP]", "OCTAVE #1 ticked", "ENVELOPE #2 ticked", "CHORUS #3 ticked", "DELAY #4 ticked",
                        "REVERB #5 ticked" }));

    f.set ("delay_present", 0.0f); // changed elsewhere while the menu is open
    const auto steps = undoSteps (f);
    editormenus::applyChecklistChoice (f.processor, entries, 4);
    EXPECT_EQ (f.value ("delay_present"), 0.0f); // the opposite of the tick shown
    EXPECT_EQ (undoSteps (f), steps + 1);

    f.set ("delay_present", 1.0f);
    editormenus::applyChecklistChoice (f.processor, entries, 0);
    editormenus::applyChecklistChoice (f.processor, entries, 6);
    EXPECT_EQ (f.value ("delay_present"), 1.0f);
}

TEST (InputMenu, anInstalledStandalonePickerListsItsInputsInstead)
{
    struct Picker : editormenus::StandaloneInputPicker
    {
        int inputCount() const override { return inputs; }
        juce::String currentText() const override { return "IN 1 + IN 2"; }
        bool isStereo() const override { return stereo; }
        std::unique_ptr<juce::PopupMenu::CustomComponent> makeInputList() override { return nullptr; }
        int inputs = 2;
        bool stereo = false;
    } picker;

    EditorFixture f;
    auto& editor = f.open();
    kestrune::testing::MenuCatcher menus;
    editormenus::setStandaloneInputPicker (&picker);
    editor.showInputMenu ({ 10, 10 });
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (menuLines (menus.last().menu),
               (Lines { "[IN  IN 1 + IN 2]", "Shift-click adds a second input: the two together, which combs a DI with a mic #2130706433 disabled" }));
    picker.stereo = true;
    EXPECT_EQ (menuLines (*editormenus::pickerMenu (&picker))[1],
               "Click: the left amp's input, Shift-click: the right one's #2130706433 disabled");

    // A device without inputs: the plug-in's menu.
    picker.inputs = 0;
    editor.showInputMenu ({ 10, 10 });
    editormenus::setStandaloneInputPicker (nullptr);
    EXPECT_EQ (menuLines (menus.last().menu)[0], "[IN]");
}
