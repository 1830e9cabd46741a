// The console editions' MIDI map without a console: the processor's own timer takes what the
// audio thread recorded and acts on it through the channel engine's poll.
#include "ChannelMidi.h"

#include "channels/MidiControl.h"
#include "processor/TimerPace.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace kestruneamp;
using kestrune::testing::ConsoleProcessor;
using kestrune::testing::playMidi;
using kestrune::testing::runTimerStep;

// A foot controller with the window closed (a live rig, a host that never opens the editor): a
// program change and the drive controller switch the channel and set the drive by the next timer
// step, as one undo step with the cabinet the channel brings; a program past the last channel is
// ignored.
TEST (ChannelEngineMidi, withoutAConsoleTheProcessorsTimerSwitchesTheChannelAndTheDriveAsOneUndoStep)
{
    for (const auto& edition : kestrune::testing::engineEditions())
    {
        SCOPED_TRACE (edition.label);
        ConsoleProcessor processor (edition.product(), edition.devices());
        processor->prepareToPlay (48000.0, 64);
        kestrune::testing::expectChannelAndDriveAsOneUndoStep (
            processor, [&] { runTimerStep (*processor); }, [&] { processor->workspace().undo(); });

        const int start = processor.active();
        playMidi (*processor, { juce::MidiMessage::programChange (1, static_cast<int> (edition.lineup().channels.size())) });
        runTimerStep (*processor);
        EXPECT_EQ (processor.active(), start);
        EXPECT_EQ (processor->midiProgram(), -1);
        processor->releaseResources();
    }
}

// The processor's timer rests when it has nothing to do; MIDI that the poll acts on wakes it from
// the audio thread, so a program change switches the channel at once with no editor open, while a
// pedal streaming controllers nothing uses (modulation, expression, sustain) lets it rest.
TEST (ChannelEngineMidi, aProgramChangeWakesTheRestingTimerAndControllersNothingUsesLetItRest)
{
    const auto edition = kestrune::testing::engineEditions()[2];
    ConsoleProcessor processor (edition.product(), edition.devices(), ConsoleProcessor::Timer::running);
    processor->prepareToPlay (48000.0, 64);
    const auto resting = [&] { return processor->getTimerInterval() == TimerPace::restIntervalMs; };
    ASSERT_TRUE (kestrune::testing::runMessagesUntil (
        [&] {
            runTimerStep (*processor);
            return resting();
        },
        20000));

    const auto fromTheAudioThread = [&] (const std::vector<juce::MidiMessage>& events) {
        std::thread ([&] { playMidi (*processor, events); }).join();
        kestrune::testing::drainMessages();
    };
    for (int block = 0; block < 20; ++block)
        fromTheAudioThread ({ juce::MidiMessage::controllerEvent (1, 1, block), juce::MidiMessage::controllerEvent (2, 11, 100 - block),
                              juce::MidiMessage::controllerEvent (1, 64, block % 2 == 0 ? 127 : 0) });
    EXPECT_TRUE (resting());
    EXPECT_EQ (processor->midiController (11), 81); // recorded all the same

    const int target = processor.active() == 0 ? 1 : 0;
    fromTheAudioThread ({ juce::MidiMessage::programChange (1, target) });
    EXPECT_FALSE (resting());
    EXPECT_EQ (processor.active(), target);
    processor->releaseResources();
}

// The consoles claim the poll while they are open: the processor's timer polls only while no claim
// is held, however many consoles came and went and whichever of them never claimed it.
TEST (ChannelEngineMidi, theProcessorsTimerPollsWhileNoConsoleHoldsAClaim)
{
    const auto edition = kestrune::testing::engineEditions()[2];
    ConsoleProcessor processor (edition.product(), edition.devices());
    processor->prepareToPlay (48000.0, 64);
    auto& engine = processor.engine();
    const auto timerTakes = [&] {
        playMidi (*processor, { juce::MidiMessage::controllerEvent (1, 21, 127) });
        runTimerStep (*processor);
        const bool taken = processor->midiController (21) == -1;
        processor->takeMidiController (21);
        return taken;
    };

    EXPECT_TRUE (timerTakes());
    {
        const channels::MidiPollClaim neverClaimed; // a console whose start-up ended before it claimed
    }
    EXPECT_TRUE (timerTakes());

    auto first = engine.claimMidiPoll();
    std::optional<channels::MidiPollClaim> second (engine.claimMidiPoll());
    EXPECT_FALSE (timerTakes());
    auto moved = std::move (first);
    first = channels::MidiPollClaim(); // the emptied claim, released again, releases nothing
    EXPECT_FALSE (timerTakes());
    moved = channels::MidiPollClaim();
    EXPECT_FALSE (timerTakes());
    second.reset();
    EXPECT_TRUE (timerTakes());
    processor->releaseResources();
}

TEST (ChannelEngineMidi, theToneCurveIsCentredAt64)
{
    const std::pair<int, float> points[] { { 0, 0.0f }, { 32, 0.25f }, { 64, 0.5f }, { 65, 0.5f + 0.5f / 63.0f }, { 127, 1.0f } };
    for (const auto& [value, expected] : points)
        EXPECT_NEAR (channels::midiToneValue (value), expected, 1.0e-6f) << value;
    EXPECT_NEAR (channels::midiToneValue (65), 0.5079f, 1.0e-4f);
}
