#pragma once

#include <functional>
#include <utility>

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

class Engine;

// A console's claim on the MIDI poll of the channel engine (Engine::claimMidiPoll): while the
// console holds it, the console polls and the engine's tick does not. Released by its destructor,
// or when another claim (or none) is moved over it. Message thread; the engine outlives it.
class MidiPollClaim
{
public:
    MidiPollClaim() = default;
    MidiPollClaim (MidiPollClaim&& other) noexcept : claims (std::exchange (other.claims, nullptr)) {}
    MidiPollClaim& operator= (MidiPollClaim&& other) noexcept
    {
        if (this != &other)
        {
            release();
            claims = std::exchange (other.claims, nullptr);
        }
        return *this;
    }
    ~MidiPollClaim() { release(); }

private:
    friend class Engine;
    explicit MidiPollClaim (int& engineClaims) noexcept : claims (&engineClaims) { ++*claims; }
    void release() noexcept
    {
        if (claims != nullptr)
            --*claims;
        claims = nullptr;
    }

    int* claims = nullptr; // the engine's count of claims held
};

// The normalised value of a tone band driven by a MIDI controller value (0 to 127), centred at 64:
// 0 gives 0, 64 gives 0.5 and 127 gives 1.
float midiToneValue (int value);
} // namespace kestruneamp::channels
