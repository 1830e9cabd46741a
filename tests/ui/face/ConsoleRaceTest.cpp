#include "ConsoleFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kestruneamp;

// The audio thread records program and controller changes while the console's poll takes them on
// the message thread: every value is taken through the atomics, none twice, and the last one sent
// is the one that stays.
TEST (ConsoleMidiRace, theAudioThreadWritesWhileThePollTakes)
{
    kestrune::testing::console::ConsoleRig rig;
    auto& processor = *rig.processor;
    rig->pulse.stopTimer();
    processor.prepareToPlay (48000.0, 32);

    std::atomic<bool> done { false };
    std::thread audio ([&processor, &done] {
        using juce::MidiMessage;
        for (int block = 0; block < 400; ++block)
            kestrune::testing::playMidi (processor, { MidiMessage::controllerEvent (1, 23, block % 128), MidiMessage::controllerEvent (1, 21, (block * 7) % 128) }, 32);
        kestrune::testing::playMidi (processor, { MidiMessage::controllerEvent (1, 23, 127) }, 32);
        done = true;
    });

    while (! done.load())
        rig->pollMidi();
    audio.join();
    rig->pollMidi();

    EXPECT_EQ (processor.midiController (23), -1);
    EXPECT_FLOAT_EQ (processor.parameter ("preamp_gain")->getValue(), 1.0f);
    processor.releaseResources();
}
