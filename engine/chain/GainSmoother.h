#pragma once

#include <cstdint>

namespace kestruneamp
{
// A gain that moves linearly to a new target over a fixed number of samples: the amp stage's
// boost (20 ms) and the guitar chain's output boost (15 ms). Audio thread (and preparation). Not
// a BlockRamp: any move, however far, takes the same time, stepped sample by sample.
struct GainSmoother
{
    float current = 1.0f;
    float target = 1.0f;
    std::int32_t countdown = 0;
    float step = 0.0f;
    std::int32_t length = 0;

    // Preparation: the ramp length and the gain, reached at once.
    void snap (std::int32_t rampLength, float gain) noexcept;

    // A new target starts a ramp of `length` samples from the current gain (or is taken at once
    // when the length is 0); a target equal to the present one changes nothing.
    void setTarget (float gain) noexcept;

    // Multiplies every channel by the moving gain; a settled gain of 1 leaves them untouched.
    void apply (float* const* channels, int count, int n) noexcept;
};
} // namespace kestruneamp
