#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace kestruneamp
{
// The MIDI the console editions take over: the last program change and, per controller number,
// the last control-change value of any channel; -1 where nothing new arrived. The audio thread
// records a callback's events before its audio, a later event overwriting an earlier one; a
// consumer takes an entry by exchanging it with -1 and acts only on a result of 0 or more. Any
// thread (atomic). Owned by the processor.
class MidiRecord
{
public:
    // The controllers the console editions' poll takes: 20 to 26.
    static constexpr int firstPolledController = 20;
    static constexpr int polledControllers = 7;

    // What one poll takes (takePolled): the program and the polled controllers in order, each -1
    // where nothing new arrived.
    struct Polled
    {
        int program = -1;
        std::array<int, polledControllers> controllers {};
    };

    MidiRecord() noexcept;

    // Audio thread: control changes (three bytes, status 0xBn) and program changes (two bytes,
    // status 0xCn) of the buffer, data bytes masked to seven bits; every other event is ignored.
    // True when it recorded something the poll takes (a program change or a polled controller),
    // so that only MIDI that acts wakes the processor's timer.
    bool capture (const juce::MidiBuffer& midi) noexcept { return captureEvents (midi); }

    // What capture does, for any sequence of one callback's events in their order (each with
    // data and numBytes, as the buffer's own): a test's sequence can hold a recording between two
    // of its events, and, when it has a stored() member, right after each event that is recorded.
    template <typename Events>
    bool captureEvents (const Events& events) noexcept;

    // Takes the program and the polled controllers as whole callbacks recorded them: a callback
    // whose events were being recorded while they were taken is taken again once it is through,
    // so a program change and the controllers sent with it are never split between two polls.
    // Never waits for the audio thread, which never waits for it.
    Polled takePolled() noexcept;

    // Take an entry: its value, and -1 left in its place.
    int takeProgram() noexcept { return programNumber.exchange (-1); }
    int takeController (int controller) noexcept { return controllers[index (controller)].exchange (-1); }

    // Read an entry and leave it in place.
    int program() const noexcept { return programNumber.load(); }
    int controller (int number) const noexcept { return controllers[index (number)].load(); }

private:
    static bool polled (int controller) noexcept
    {
        return controller >= firstPolledController && controller < firstPolledController + polledControllers;
    }
    static std::size_t index (int controller) noexcept { return static_cast<std::size_t> (controller & 0x7f); }
    // Records one entry; a test's sequence with a stored() member is told at once.
    template <typename Events>
    static void store (std::atomic<int>& entry, int value, const Events& events) noexcept
    {
        entry.store (value);
        if constexpr (requires { events.stored(); })
            events.stored();
    }

    std::atomic<int> programNumber { -1 };
    std::array<std::atomic<int>, 128> controllers;
    // Raised before and after a callback's events are recorded: odd while they are. Any thread
    // (atomic); written by the audio thread only.
    std::atomic<std::uint32_t> recording { 0 };
};

template <typename Events>
bool MidiRecord::captureEvents (const Events& events) noexcept
{
    bool opened = false;
    bool acts = false;
    for (const auto& event : events)
    {
        const auto* data = event.data;
        const bool control = event.numBytes == 3 && (data[0] & 0xf0) == 0xb0;
        const bool program = event.numBytes == 2 && (data[0] & 0xf0) == 0xc0;
        if (! control && ! program)
            continue;

        if (! opened)
        {
            recording.fetch_add (1);
            opened = true;
        }
        if (control)
        {
            const int number = data[1] & 0x7f;
            store (controllers[index (number)], data[2] & 0x7f, events);
            acts = acts || polled (number);
        }
        else
        {
            store (programNumber, data[1] & 0x7f, events);
            acts = true;
        }
    }
    if (opened)
        recording.fetch_add (1);
    return acts;
}
} // namespace kestruneamp
