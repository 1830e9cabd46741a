#pragma once

#include <functional>

// The MIDI map of the console editions, beside the channel engine's poll (Engine::pollMidi).
// Message thread.
namespace kestruneamp::channels
{
// What a MIDI poll does beyond its parameter writes: a program change's channel choice, and
// controller 20's edition switch (on from 64). Either may be empty.
struct MidiActions
{
    std::function<void (int program)> selectChannel;
    std::function<void (bool on)> midiSwitch;
};

// The normalised value of a tone band driven by a MIDI controller value (0 to 127), centred at 64:
// 0 gives 0, 64 gives 0.5 and 127 gives 1.
float midiToneValue (int value);
} // namespace kestruneamp::channels
