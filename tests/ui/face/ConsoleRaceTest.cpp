#include "ConsoleFixture.h"
#include "processor/MidiRecord.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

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

namespace
{
// Stops a thread at a point until the test lets it go on.
class Gate
{
public:
    void holdHere()
    {
        std::unique_lock<std::mutex> lock (mutex);
        held = true;
        changed.notify_all();
        changed.wait (lock, [this] { return released; });
    }
    void waitUntilHeld()
    {
        std::unique_lock<std::mutex> lock (mutex);
        changed.wait (lock, [this] { return held; });
    }
    void release()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        released = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, released = false;
};

// One callback's events, in order, whose recording waits at the gate right after its first event
// is stored, before anything else of the recording runs.
struct HeldCallback
{
    std::vector<juce::MidiMessage> messages;
    Gate& gate;
    mutable int recorded = 0;

    void stored() const
    {
        if (recorded++ == 0)
            gate.holdHere();
    }

    struct Iterator
    {
        const HeldCallback* owner;
        std::size_t at;

        juce::MidiMessageMetadata operator*() const
        {
            const auto& message = owner->messages[at];
            return { message.getRawData(), message.getRawDataSize(), 0 };
        }
        Iterator& operator++()
        {
            ++at;
            return *this;
        }
        bool operator!= (const Iterator& other) const { return at != other.at; }
    };
    Iterator begin() const { return { this, 0 }; }
    Iterator end() const { return { this, messages.size() }; }
};
} // namespace

// A poll that runs while a callback's recording stands between a program change and the
// controller sent with it takes both or neither: it takes the program only once the controller is
// in too. The recording stops the moment the program is in, so a record that opened only after
// storing its first event would show the program to the poll alone.
TEST (ConsoleMidiRace, aPollDuringACallbacksRecordingTakesItsProgramChangeAndControllerTogether)
{
    kestruneamp::MidiRecord record;
    Gate gate;
    const HeldCallback callback { { juce::MidiMessage::programChange (1, 3), juce::MidiMessage::controllerEvent (1, 22, 90) }, gate };
    std::thread audio ([&] { record.captureEvents (callback); });
    gate.waitUntilHeld();

    auto poll = std::async (std::launch::async, [&record] { return record.takePolled(); });
    // Once a pass has taken the program, a poll that would end while the recording is held has
    // had its moment.
    while (record.program() >= 0)
        std::this_thread::yield();
    const bool endedWhileHeld = poll.wait_for (std::chrono::milliseconds (100)) == std::future_status::ready;
    gate.release();
    audio.join();
    const auto taken = poll.get();

    EXPECT_FALSE (endedWhileHeld);
    EXPECT_EQ (taken.program, 3);
    EXPECT_EQ (taken.controllers[22 - kestruneamp::MidiRecord::firstPolledController], 90);
}
