#pragma once

#include "EngineFixture.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>

// What the console editions' MIDI map does, asserted alike for the processor's own poll and a
// console's.
namespace kestrune::testing
{
// A foot controller's "channel, then drive": a program change to another channel and controller
// 23 at 127 in one block, taken by `poll` (the processor's timer step, or an open console's poll).
// The channel and the drive follow at once; once the cabinet the channel asked for has arrived and
// the workspace has settled they are one undo step, and undoing it brings back the channel, the
// drive and the cabinet that played before. `undo` takes the step back and lets the face follow.
inline void expectChannelAndDriveAsOneUndoStep (ConsoleProcessor& processor, const std::function<void()>& poll,
                                                const std::function<void()>& undo)
{
    constexpr int settleTicks = kestruneamp::Workspace::settleTicks + 2;
    auto& workspace = processor->workspace();
    auto* drive = processor->parameter ("preamp_gain");
    ASSERT_TRUE (runMessagesUntil ([&] { return processor.cabinetArrived(); }, 30000));
    for (int tick = 0; tick < settleTicks; ++tick)
        runTimerStep (*processor);
    const int start = processor.active();
    const int target = start == 0 ? 1 : 0;
    const auto steps = workspace.activeHistory().undoSteps.size();
    const float driveBefore = drive->getValue();
    const auto cabinetBefore = processor.cabinet();
    ASSERT_LT (driveBefore, 1.0f);

    playMidi (*processor, { juce::MidiMessage::programChange (3, target), juce::MidiMessage::controllerEvent (1, 23, 127) });
    poll();
    EXPECT_EQ (processor.active(), target);
    EXPECT_EQ (processor.value (processor.lineup().channelParameter), static_cast<float> (target));
    EXPECT_FLOAT_EQ (drive->getValue(), 1.0f);
    EXPECT_EQ (processor->midiProgram(), -1);
    EXPECT_EQ (processor->midiController (23), -1);

    EXPECT_TRUE (runMessagesUntil ([&] { return processor.cabinetArrived(); }, 30000));
    for (int tick = 0; tick < settleTicks; ++tick)
        runTimerStep (*processor);
    EXPECT_FLOAT_EQ (drive->getValue(), 1.0f);
    EXPECT_EQ (workspace.activeHistory().undoSteps.size(), steps + 1);

    undo();
    EXPECT_EQ (processor.active(), start);
    EXPECT_FLOAT_EQ (drive->getValue(), driveBefore);
    EXPECT_EQ (processor.cabinet(), cabinetBefore);
}
} // namespace kestrune::testing
