#include "ComponentImage.h"
#include "EditorFixture.h"
#include "GoldenImage.h"
#include "MenuCatcher.h"

#include "faceplate/GateConsole.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::EditorFixture;
using kestrune::testing::menuLines;
using Lines = std::vector<std::string>;

namespace
{
float gateDb (EditorFixture& f, const char* id)
{
    auto* p = f.processor.parameter (id);
    return p->convertFrom0to1 (p->getValue());
}
} // namespace

TEST (GateConsole, itsMenuFollowsTheGateAndItsChoicesWriteWholeGestures)
{
    EditorFixture f;
    auto& console = f.open().gateConsoleView();
    f.set ("gate_on", 0.0f);
    EXPECT_EQ (menuLines (console.buildMenu()), (Lines { "ON #20", "---", "[GATE  OFF]", "LEARN #5", "---", "SOFT   -60 #2",
                                                         "MEDIUM -50 #3", "HARD   -40 #4", "DECAY #0 >", "MUTES AT #0 >",
                                                         "---", "RESET #30" }));

    console.handleResult (GateConsole::hard, std::nullopt);
    EXPECT_EQ (f.value ("gate_on"), 1.0f);
    EXPECT_NEAR (gateDb (f, "gate_threshold"), -40.0f, 0.01f);
    EXPECT_EQ (f.value ("gate_decay"), 1.0f);
    EXPECT_EQ (menuLines (console.buildMenu())[2], "[GATE  -40 DB]");
    EXPECT_EQ (menuLines (console.buildMenu())[7], "HARD   -40 #4 ticked");
    console.handleResult (GateConsole::soft, std::nullopt);
    EXPECT_EQ (f.value ("gate_decay"), 0.0f);

    // RESET leaves the switch alone.
    console.handleResult (GateConsole::reset, std::nullopt);
    EXPECT_EQ (f.value ("gate_on"), 1.0f);
    EXPECT_EQ (f.value ("gate_threshold"), f.processor.parameter ("gate_threshold")->getDefaultValue());

    // ON on a gate that is off takes the suggestion first.
    console.handleResult (GateConsole::on, std::nullopt);
    EXPECT_EQ (f.value ("gate_on"), 0.0f);
    console.handleResult (GateConsole::on, -47.0f);
    EXPECT_EQ (f.value ("gate_on"), 1.0f);
    EXPECT_NEAR (gateDb (f, "gate_threshold"), -47.0f, 0.01f);
}

TEST (GateConsole, theGateBlocksMenuClearsItsLampAndAnAnswerAfterTheEditorClosedDoesNothing)
{
    kestrune::testing::MenuCatcher menus;
    EditorFixture f;
    auto& editor = f.open();
    auto& lamp = f.processor.renderChain().published().meters.gateCutLamp;
    lamp = true;
    editor.faceplateView().gateBlock().onMenu ({ 10, 10 });
    EXPECT_FALSE (lamp.load());
    ASSERT_EQ (menus.shown.size(), 1u);

    f.set ("gate_on", 0.0f);
    f.editor.reset();
    menus.last().choose (GateConsole::on);
    EXPECT_EQ (f.value ("gate_on"), 0.0f);
}

TEST (LearnOverlay, aGateLearnDuringAHumLearnCancelsItThenShowsItsOwnGraph)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& overlay = editor.learnOverlayView();
    editor.startHumLearn();
    EXPECT_EQ (overlay.title, "HUM LEARN");
    EXPECT_EQ (overlay.extent(), 91); // nothing measures: no settle time

    juce::String statusAtGateStart;
    auto handOff = editor.gateConsoleView().onLearnStarted;
    editor.gateConsoleView().onLearnStarted = [&] {
        handOff();
        statusAtGateStart = overlay.status;
    };
    juce::StringArray statuses;
    auto status = editor.humLearnerView().onTake;
    editor.humLearnerView().onTake = [&] (const HumLearner::Take& take) {
        status (take);
        statuses.add (overlay.status);
    };
    editor.gateConsoleView().handleResult (GateConsole::learn, std::nullopt);
    EXPECT_EQ (statuses, juce::StringArray ("CANCELLED"));
    EXPECT_EQ (overlay.title, "LEARN");
    EXPECT_EQ (statusAtGateStart, "");
    EXPECT_FALSE (editor.humLearnerView().isActive());
    EXPECT_EQ (overlay.marker(), -999.0f);
    EXPECT_EQ (overlay.extent, nullptr);
}

TEST (LearnOverlay, aHumLearnEndsCancelledAfterThirtyOneTicksAndTheOverlayHidesFiftyTicksLater)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& overlay = editor.learnOverlayView();
    editor.startHumLearn();
    ASSERT_TRUE (overlay.isVisible());
    for (int tick = 0; tick < 31; ++tick)
        editor.humLearnerView().tick();
    EXPECT_EQ (overlay.status, "CANCELLED");
    EXPECT_EQ (overlay.statusTicks, 50);
    for (int tick = 0; tick < 49; ++tick)
        overlay.timerCallback();
    EXPECT_TRUE (overlay.isVisible());
    overlay.timerCallback();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (overlay.isTicking());
}

TEST (LearnOverlay, aRunningGateLearnMatchesItsPicture)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& overlay = editor.learnOverlayView();
    auto& level = f.processor.renderChain().published().meters.inputLevelDb;
    editor.gateConsoleView().handleResult (GateConsole::learn, std::nullopt);
    for (int tick = 1; tick <= 50; ++tick)
    {
        level = -70.0f + 6.0f * static_cast<float> ((tick * 7) % 5) - (tick < 16 ? 10.0f : 0.0f);
        editor.gateConsoleView().learner.tick();
    }
    EXPECT_EQ (overlay.marker(), -40.0f); // the loudest of ticks 16 on, -46, plus 6
    overlay.setTransform ({});
    overlay.setBounds (0, 0, 500, 330);
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (overlay),
                                                        juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("learn-overlay.png")));
}
