#pragma once

#include <cstdint>
#include <vector>

namespace kestruneamp::factory
{
// A deterministic source of numbers for the generated signals and the models' starting weights:
// the same seed gives the same sequence on every machine (the standard distributions do not).
class SeededRandom
{
public:
    explicit SeededRandom (std::uint64_t seed) : state (seed) {}

    std::uint64_t next();
    double uniform();                         // [0, 1)
    double uniform (double low, double high); // [low, high)
    double normal();                          // mean 0, deviation 1

private:
    std::uint64_t state;
};

// What the captures are fitted on, at 48 kHz: bass plucks (E1 to G3, several strengths), sine
// sweeps and noise bursts, each at several levels from -36 to -1 dBFS peak, with short silences.
std::vector<float> trainingSignal();

// The same kinds of material from other seeds and other notes, never trained on: what a capture's
// error-to-signal ratio is measured on.
std::vector<float> heldOutSignal();

// One plucked bass note at hz, peak level peakDb (dBFS), lasting seconds.
std::vector<float> bassPluck (double hz, double peakDb, double seconds, std::uint64_t seed);
} // namespace kestruneamp::factory
