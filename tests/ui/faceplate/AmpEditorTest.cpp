#include "EditorFixture.h"
#include "MenuCatcher.h"
#include "MessageLoop.h"

#include "faceplate/BlockFrame.h"
#include "faceplate/OnFirstMenu.h"

#include "faceplate/WebFaceplateHooks.h"
#include "kit/DisplayProvider.h"
#include "processor/BlockTable.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace kestruneamp;
using kestrune::testing::EditorFixture;

namespace
{
juce::KeyPress key (int code, juce::ModifierKeys modifiers = {}) { return juce::KeyPress (code, modifiers, 0); }

// Sets an environment variable for the life of the object, then unsets it.
struct ScopedVariable
{
    ScopedVariable (const char* nameToUse, const char* value) : name (nameToUse) { ::setenv (name, value, 1); }
    ~ScopedVariable() { ::unsetenv (name); }
    const char* name;
};
} // namespace

TEST (AmpEditor, theGateKeyFlipsGateOnAtHalfWayAndModifiedKeysAreNotUsed)
{
    EditorFixture fixture;
    auto& editor = fixture.open();

    for (const auto& [before, after] : { std::pair { 0.7f, 0.0f }, std::pair { 0.5f, 1.0f }, std::pair { 0.0f, 1.0f } })
    {
        fixture.set ("gate_on", before);
        EXPECT_TRUE (editor.keyPressed (key ('g')));
        EXPECT_EQ (fixture.value ("gate_on"), after) << before;
    }
    fixture.set ("gate_on", 0.0f);
    EXPECT_TRUE (editor.keyPressed (key (1087))); // п, the G key of the Russian layout
    EXPECT_EQ (fixture.value ("gate_on"), 1.0f);

    EXPECT_FALSE (editor.keyPressed (key ('g', juce::ModifierKeys::commandModifier)));
    EXPECT_FALSE (editor.keyPressed (key ('a', juce::ModifierKeys::shiftModifier)));
    EXPECT_FALSE (editor.keyPressed (key ('b', juce::ModifierKeys::altModifier)));
    EXPECT_EQ (fixture.value ("gate_on"), 1.0f);
    EXPECT_EQ (fixture.processor.workspace().activeSlot(), 0);
    EXPECT_FALSE (editor.keyPressed (key ('x')));
}

TEST (AmpEditor, theSlotKeysSelectTheirSlotsAndTheArrowsStepTheCabinet)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    auto& workspace = fixture.processor.workspace();

    struct Case
    {
        int code;
        int slot;
    };
    for (const auto& c : { Case { 'b', 1 }, Case { '3', 2 }, Case { 1042, 3 }, Case { 'A', 0 }, Case { 1048, 1 },
                           Case { '4', 3 }, Case { 1060, 0 } })
    {
        EXPECT_TRUE (editor.keyPressed (key (c.code))) << c.code;
        EXPECT_EQ (workspace.activeSlot(), c.slot) << c.code;
    }

    // Each arrow steps the cabinet: a featured cabinet's render is requested.
    const auto requested = fixture.processor.requestedCabGeneration();
    EXPECT_TRUE (editor.keyPressed (key (juce::KeyPress::leftKey)));
    EXPECT_TRUE (editor.keyPressed (key (juce::KeyPress::rightKey)));
    EXPECT_TRUE (editor.keyPressed (key (juce::KeyPress::rightKey)));
    EXPECT_EQ (fixture.processor.requestedCabGeneration(), requested + 3);
    EXPECT_FALSE (editor.keyPressed (key (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier)));
}

TEST (AmpEditor, spaceAndEscapeAreUsedOnlyWhileTheirPartsAreThere)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    ASSERT_FALSE (editor.isDemoStripShown());

    fixture.processor.demoLoop().setPlaying (true);
    EXPECT_FALSE (editor.keyPressed (key (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (fixture.processor.demoLoop().isPlaying());

    EXPECT_FALSE (editor.keyPressed (key (juce::KeyPress::escapeKey)));
    auto& amp = editor.faceplateView().ampPanel();
    amp.openTheater();
    EXPECT_TRUE (editor.keyPressed (key (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (amp.isTheaterOpen());
    EXPECT_FALSE (editor.keyPressed (key (juce::KeyPress::escapeKey)));
}

TEST (AmpEditor, spaceStopsAPlayingDemoLoopRewoundAndStartsItAgainFromTheStart)
{
    EditorFixture fixture;
    kestrune::testing::setDemoStripShown (fixture.processor.getProduct(), true);
    auto& editor = fixture.open();
    kestrune::testing::setDemoStripShown (fixture.processor.getProduct(), false);
    auto& loop = fixture.processor.demoLoop();

    loop.setPlaying (true);
    loop.setPosition (4800.0);
    EXPECT_TRUE (editor.keyPressed (key (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (loop.isPlaying());
    EXPECT_EQ (loop.position(), 0.0);

    EXPECT_TRUE (editor.keyPressed (key (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (loop.isPlaying());
    EXPECT_EQ (loop.position(), 0.0);
}

TEST (AmpEditor, theLayoutStripOrderMovesDelayAndReverbBehindTheCabinet)
{
    using R = BlockRow;
    const std::vector<int> tableOrder { R::in, R::tuner, R::gate, R::comp, R::octave, R::envelope, R::drive,
                                        R::amp, R::chorus, R::delay, R::reverb, R::cabIr, R::limit, R::out };
    EXPECT_EQ (AmpEditor::chainOrder (false, false), tableOrder);
    const auto bothAfter = AmpEditor::chainOrder (true, true);
    EXPECT_EQ (std::vector<int> (bothAfter.begin() + 8, bothAfter.end()), (std::vector<int> { R::chorus, R::cabIr, R::delay, R::reverb, R::limit, R::out }));
    const auto reverbOnly = AmpEditor::chainOrder (false, true);
    EXPECT_EQ (std::vector<int> (reverbOnly.begin() + 8, reverbOnly.end()),
               (std::vector<int> { R::chorus, R::delay, R::cabIr, R::reverb, R::limit, R::out }));

    // The editor follows the placement parameters.
    EditorFixture fixture;
    auto& editor = fixture.open();
    EXPECT_EQ (editor.layoutStrip().displayOrder(), tableOrder);
    fixture.set ("delay_place", 1.0f);
    fixture.set ("reverb_place", 1.0f);
    EXPECT_EQ (editor.layoutStrip().displayOrder(), AmpEditor::chainOrder (true, true));
}

TEST (AmpEditor, aDeviceChangeInTheSetupPanelRebuildsTheAmpPanel)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    const int before = editor.faceplateView().ampPanel().deviceRefreshCount();
    editor.setupPanelView().onLibraryChanged();
    EXPECT_EQ (editor.faceplateView().ampPanel().deviceRefreshCount(), before + 1);
}

TEST (AmpEditor, theAutomaticUpdateCheckIsDueOnceADayHasPassedSinceTheLastOne)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("update", ".settings");
    juce::PropertiesFile::Options options;
    juce::PropertiesFile properties (file, options);
    constexpr juce::int64 day = 86400000;
    const juce::int64 now = 1766000000000;

    EXPECT_FALSE (AmpEditor::updateCheckDue (nullptr, now, day));
    properties.setValue ("updateLastCheckEpoch", juce::String (now - day));
    EXPECT_FALSE (AmpEditor::updateCheckDue (&properties, now, day)); // no automatic check set
    properties.setValue ("updateAutoCheck", "false");
    EXPECT_FALSE (AmpEditor::updateCheckDue (&properties, now, day));

    for (const auto* on : { "true", "1" })
    {
        properties.setValue ("updateAutoCheck", on);
        properties.setValue ("updateLastCheckEpoch", juce::String (now - day + 1));
        EXPECT_FALSE (AmpEditor::updateCheckDue (&properties, now, day)) << on;
        properties.setValue ("updateLastCheckEpoch", juce::String (now - day));
        EXPECT_TRUE (AmpEditor::updateCheckDue (&properties, now, day)) << on;
    }
    properties.removeValue ("updateLastCheckEpoch"); // never checked: 1970
    EXPECT_TRUE (AmpEditor::updateCheckDue (&properties, now, day));
}

TEST (AmpEditor, theDeveloperHooksRunThreeSecondsAfterOpeningOnlyWhileTheEditorLives)
{
    std::vector<std::pair<AmpEditor*, WebFaceplateHooks::Request>> runs;
    WebFaceplateHooks::replaceRunner ([&runs] (AmpEditor& editor, const WebFaceplateHooks::Request& request) {
        runs.emplace_back (&editor, request);
    });
    std::vector<std::pair<int, std::function<void()>>> waiting;
    WebFaceplateHooks::replaceDelay ([&waiting] (int milliseconds, std::function<void()> call) {
        waiting.emplace_back (milliseconds, std::move (call));
    });

    EditorFixture kept;
    EditorFixture closed;
    {
        const ScopedVariable shot ("KESTRUNEAMP_LIVE_SHOT", "/tmp/shots");
        const ScopedVariable empty ("KESTRUNEAMP_WEB_EXPORT", "");
        kept.open();
    }
    {
        const ScopedVariable shot ("KESTRUNEAMP_LIVE_SHOT", "/tmp/shots");
        const ScopedVariable exportFolder ("KESTRUNEAMP_WEB_EXPORT", "/tmp/web");
        closed.open();
    }
    closed.editor.reset();

    // The kept editor's shot, the closed one's export and shot: each waits three seconds.
    ASSERT_EQ (waiting.size(), 3u);
    for (const auto& [milliseconds, call] : waiting)
        EXPECT_EQ (milliseconds, 3000);
    EXPECT_TRUE (runs.empty());
    for (const auto& [milliseconds, call] : waiting)
        call();
    WebFaceplateHooks::replaceDelay (nullptr);
    WebFaceplateHooks::replaceRunner (nullptr);

    ASSERT_EQ (runs.size(), 1u);
    EXPECT_EQ (runs[0].first, kept.editor.get());
    EXPECT_TRUE (runs[0].second.liveShot);
    EXPECT_EQ (runs[0].second.folder, "/tmp/shots");
    EXPECT_EQ (runs[0].second.riff, ""); // no DI riff given
}

TEST (AmpEditor, opensAndClosesAHundredTimesOnOneProcessor)
{
    EditorFixture fixture;
    for (int i = 0; i < 100; ++i)
    {
        const std::unique_ptr<juce::AudioProcessorEditor> editor (fixture.processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (fixture.processor.getActiveEditor(), editor.get());
        fixture.set ("delay_present", static_cast<float> (i % 2)); // the attachments follow while open
    }
    EXPECT_EQ (fixture.processor.getActiveEditor(), nullptr);
}

TEST (AmpEditor, aPowerMenuAnsweredAfterItsEditorAndProcessorAreGoneWritesNothing)
{
    kestrune::testing::MenuCatcher menus;
    // A block of the faceplate on the processor's gate switch, its power menu left open while the
    // window closes; for one processor the answer comes after the processor is gone too.
    const auto openMenu = [] (EditorFixture& fixture) {
        auto& editor = fixture.open();
        auto block = std::make_unique<BlockFrame> ("GATE", 0);
        block->attachPower (*fixture.processor.parameter ("gate_on"));
        editor.faceplateView().addAndMakeVisible (*block);
        block->showPowerMenu ({ 200, 200 });
        return block;
    };

    auto survivor = std::make_unique<EditorFixture>();
    auto gone = std::make_unique<EditorFixture>();
    survivor->set ("gate_on", 1.0f);
    auto survivorBlock = openMenu (*survivor);
    auto goneBlock = openMenu (*gone);
    ASSERT_EQ (menus.shown.size(), 2u);

    survivorBlock.reset();
    survivor->editor.reset();
    goneBlock.reset();
    gone.reset();

    menus.shown[0].choose (onfirst::onItemId);
    menus.shown[1].choose (onfirst::onItemId);
    EXPECT_EQ (survivor->value ("gate_on"), 1.0f);
}
