// The channel engine beside the audio: its idle tick allocates nothing, channel switches during
// playback leave the audio thread allocation-free, and the amp blend read on another thread, and
// the audio playing, while channels switch are free of races (this file's race cases also run
// under ThreadSanitizer).
#include "AllocationCounter.h"
#include "EngineFixture.h"
#include "MessageLoop.h"

#include <atomic>
#include <thread>

using namespace kestruneamp;
using kestrune::testing::ConsoleProcessor;
using kestrune::testing::runTimerStep;

TEST (ChannelEngineSession, anIdleTickAllocatesNothing)
{
    for (const auto& edition : kestrune::testing::engineEditions())
    {
        ConsoleProcessor processor (edition.product(), edition.devices());
        runTimerStep (*processor);
        processor.engine().tick();

        kestrune::testing::ScopedAllocationCounter counter;
        for (int tick = 0; tick < 100; ++tick)
            processor.engine().tick();
        EXPECT_EQ (counter.count(), 0) << edition.label;
    }
}

// A minute of playback in simulated time: the audio thread renders blocks of 256 at 48 kHz while
// the message thread runs the 30 Hz timer's steps in step with it, and every half second a channel
// switch, taken in turns from host automation of the channel parameter and from selectChannel.
// Edition C, whose channels play three devices and one of which forces the amp blend: every switch
// loads another capture and renders another cabinet, which land on the message thread as they do
// in a session.
TEST (ChannelEngineSession, channelSwitchesDuringPlaybackLeaveTheAudioThreadAllocationFree)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    constexpr int seconds = 60;
    constexpr int ticksPerSecond = 30;
    constexpr int samplesPerTick = static_cast<int> (rate) / ticksPerSecond;

    const auto edition = kestrune::testing::engineEditions()[1];
    ConsoleProcessor processor (edition.product(), edition.devices());
    auto& engine = processor.engine();
    const auto& lineup = edition.lineup();
    const int channelCount = static_cast<int> (lineup.channels.size());
    processor->prepareToPlay (rate, block);
    kestrune::testing::drainMessages();

    std::atomic<int> ticks { 0 };
    std::atomic<long> blocks { 0 };
    std::atomic<long> allocations { 0 };
    std::atomic<bool> done { false };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        while (! done.load())
        {
            // The audio runs at most a few ticks ahead of the message thread's clock.
            if (blocks.load() * block >= static_cast<long> (ticks.load() + 3) * samplesPerTick)
            {
                std::this_thread::yield();
                continue;
            }
            for (int i = 0; i < block; ++i)
                buffer.setSample (0, i, 0.1f * std::sin (0.05f * static_cast<float> (i)));
            buffer.copyFrom (1, 0, buffer, 0, 0, block);

            kestrune::testing::ScopedAllocationCounter counter;
            processor->processBlock (buffer, midi);
            allocations += counter.count();
            ++blocks;
        }
    });

    int switches = 0;
    for (int tick = 0; tick < seconds * ticksPerSecond; ++tick)
    {
        if (tick % (ticksPerSecond / 2) == 0)
        {
            const int next = (processor.active() + 1) % channelCount;
            if (switches++ % 2 == 0)
                processor.set (lineup.channelParameter, static_cast<float> (next));
            else
                engine.selectChannel (next);
        }
        runTimerStep (*processor);
        kestrune::testing::drainMessages();

        ticks = tick + 1;
        while (blocks.load() * block < static_cast<long> (tick) * samplesPerTick)
            std::this_thread::yield();
    }
    done = true;
    audio.join();

    EXPECT_EQ (allocations.load(), 0);
    EXPECT_GE (blocks.load() * block, static_cast<long> (seconds * rate) - samplesPerTick);
    EXPECT_EQ (switches, seconds * 2);
    EXPECT_EQ (processor.value (lineup.channelParameter), static_cast<float> (processor.active()));
}

TEST (ChannelEngineRace, theAmpBlendReadOnAnotherThreadRacesNoChannelSwitch)
{
    ConsoleProcessor processor (kestrune::testing::fathomelProduct(), kestrune::testing::engineEditions()[1].devices());
    auto& engine = processor.engine();

    // The processor's amp-blend update as a host's preparation runs it, off the message thread.
    std::atomic<bool> done { false };
    std::thread host ([&] {
        while (! done.load())
            processor->updateAmpBlend();
    });

    for (int round = 0; round < 30; ++round)
    {
        engine.selectChannel (round % 3);
        engine.tick();
        kestrune::testing::drainMessages();
    }
    done = true;
    host.join();

    EXPECT_EQ (processor.active(), 2);
    EXPECT_FALSE (engine.blendOverride().has_value());
}

// Edition C's channels (three devices) switched every tenth of a second while an audio thread
// plays: each switch loads another unit into a player of its own, which the audio thread takes
// over from the one sounding and crossfades to, while the message thread unloads the one left.
TEST (ChannelEngineRace, theAudioPlaysOnWhileTheUnitsOfSwitchedChannelsComeAndGo)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    const auto edition = kestrune::testing::engineEditions()[1];
    ConsoleProcessor processor (edition.product(), edition.devices());
    auto& engine = processor.engine();
    processor->prepareToPlay (rate, block);
    kestrune::testing::drainMessages();

    std::atomic<bool> done { false };
    std::atomic<long> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        while (! done.load())
        {
            for (int i = 0; i < block; ++i)
                buffer.setSample (0, i, 0.1f * std::sin (0.05f * static_cast<float> (blocks.load() * block + i)));
            buffer.copyFrom (1, 0, buffer, 0, 0, block);
            processor->processBlock (buffer, midi);
            ++blocks;
        }
    });

    for (int round = 0; round < 30; ++round)
    {
        engine.selectChannel ((processor.active() + 1) % 3);
        for (int tick = 0; tick < 3; ++tick)
        {
            runTimerStep (*processor);
            kestrune::testing::pumpMessages (33);
        }
    }
    done = true;
    audio.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (processor->capturedBlock().selectedId(), edition.lineup().channels[static_cast<std::size_t> (processor.active())].device);
}

// With no console open the processor's timer polls the MIDI that the audio thread records: the
// audio thread sends a foot controller's "channel, then drive" in every block (and wakes the
// timer) while the timer's steps take them, every value through the atomics. A poll takes the
// program and the drive of the same blocks, so after every step the drive is one sent with the
// channel in use (each block's drive has its channel's parity), and the last channel and drive sent
// are the ones that stay.
TEST (ChannelEngineRace, theAudioThreadRecordsWhileTheProcessorsOwnPollTakes)
{
    const auto edition = kestrune::testing::engineEditions()[2];
    ConsoleProcessor processor (edition.product(), edition.devices());
    processor->prepareToPlay (48000.0, 32);
    auto* drive = processor->parameter ("preamp_gain");

    std::atomic<int> played { 0 };
    std::thread audio ([&processor, &played] {
        using juce::MidiMessage;
        for (int block = 0; block < 400; ++block)
        {
            kestrune::testing::playMidi (*processor, { MidiMessage::programChange (1, block % 2), MidiMessage::controllerEvent (1, 23, block % 128) }, 32);
            ++played;
        }
        kestrune::testing::playMidi (*processor, { MidiMessage::programChange (1, 0), MidiMessage::controllerEvent (1, 23, 126) }, 32);
        ++played;
    });

    int mismatches = 0;
    while (played.load() <= 400)
    {
        const bool afterABlock = played.load() > 0; // the step takes a whole block at least
        runTimerStep (*processor);
        if (afterABlock && juce::roundToInt (drive->getValue() * 127.0f) % 2 != processor.active())
            ++mismatches;
    }
    audio.join();
    runTimerStep (*processor);

    EXPECT_EQ (mismatches, 0);
    EXPECT_EQ (processor->midiController (23), -1);
    EXPECT_EQ (processor->midiProgram(), -1);
    EXPECT_EQ (juce::roundToInt (drive->getValue() * 127.0f), 126);
    EXPECT_EQ (processor.active(), 0);
    processor->releaseResources();
}
