// The console editions' MIDI map without a console: the processor's own timer takes what the
// audio thread recorded and acts on it through the channel engine's poll.
#include "EngineFixture.h"

#include "channels/MidiControl.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::ConsoleProcessor;
using kestrune::testing::playMidi;
using kestrune::testing::runTimerStep;

// A foot controller with the window closed (a live rig, a host that never opens the editor): a
// program change and the drive controller switch the channel and set the drive by the next timer
// ticks, and undoing the one step they make takes both back; a program past the last channel is
// ignored.
TEST (ChannelEngineMidi, withoutAConsoleTheProcessorsTimerSwitchesTheChannelAndTheDriveAsOneUndoStep)
{
    for (const auto& edition : kestrune::testing::engineEditions())
    {
        SCOPED_TRACE (edition.label);
        ConsoleProcessor processor (edition.product(), edition.devices());
        processor->prepareToPlay (48000.0, 64);
        const auto& lineup = edition.lineup();
        const int start = processor.active();
        const int target = start == 0 ? 1 : 0;
        auto& workspace = processor->workspace();
        auto* drive = processor->parameter ("preamp_gain");
        runTimerStep (*processor);
        workspace.rebaseline();
        const auto steps = workspace.activeHistory().undoSteps.size();
        const float driveBefore = drive->getValue();
        ASSERT_LT (driveBefore, 1.0f);

        playMidi (*processor, { juce::MidiMessage::programChange (3, target), juce::MidiMessage::controllerEvent (1, 23, 127) });
        for (int tick = 0; tick < 2 && processor.active() != target; ++tick)
            runTimerStep (*processor);
        EXPECT_EQ (processor.active(), target);
        EXPECT_EQ (processor.value (lineup.channelParameter), static_cast<float> (target));
        EXPECT_FLOAT_EQ (drive->getValue(), 1.0f);
        EXPECT_EQ (processor->midiProgram(), -1);
        EXPECT_EQ (processor->midiController (23), -1);
        EXPECT_EQ (workspace.activeHistory().undoSteps.size(), steps + 1);

        workspace.undo();
        EXPECT_EQ (processor.active(), start);
        EXPECT_FLOAT_EQ (drive->getValue(), driveBefore);

        playMidi (*processor, { juce::MidiMessage::programChange (1, static_cast<int> (lineup.channels.size())) });
        runTimerStep (*processor);
        EXPECT_EQ (processor.active(), start);
        EXPECT_EQ (processor->midiProgram(), -1);
        processor->releaseResources();
    }
}

TEST (ChannelEngineMidi, theToneCurveIsCentredAt64)
{
    const std::pair<int, float> points[] { { 0, 0.0f }, { 32, 0.25f }, { 64, 0.5f }, { 65, 0.5f + 0.5f / 63.0f }, { 127, 1.0f } };
    for (const auto& [value, expected] : points)
        EXPECT_NEAR (channels::midiToneValue (value), expected, 1.0e-6f) << value;
    EXPECT_NEAR (channels::midiToneValue (65), 0.5079f, 1.0e-4f);
}
