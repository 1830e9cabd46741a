#pragma once

#include <array>
#include <cstdint>

// The three small mechanics the rig player and its clean blend share, so that the model signal
// and the aligned clean signal move together sample for sample: gains that glide with a 10 ms
// time constant per chunk, the short delay line that keeps a model slot in time with the slowest
// model of its unit, and the mix of the two model slots. All audio thread.
namespace wendmark::rigplayer
{
// One chunk's move of a smoothed gain: from its value before the chunk to its value after it.
// It ends on the new value, where the render chain's rampGain starts on the old one.
struct GainStep
{
    float from = 1.0f;
    float to = 1.0f;
    bool unity = true; // the gain stays at exactly 1: no multiply

    // Multiplies sample k (k = 1..n) by from + k × (to − from) / n, unless the gain stays at 1.
    void apply (float* samples, int n) const noexcept;
};

// A gain that moves towards its target once per chunk: new = t + (c − t) × e^(−n / 10 ms),
// snapped to the target once within 1e-30 of it or when it no longer moves. Not a per-sample
// one-pole (TimeConstant.h): one exponential per chunk, the chunk then crossed linearly.
struct GainGlide
{
    float value = 1.0f;

    GainStep step (float target, int n, double sampleRate) noexcept;
    void snap (float target) noexcept { value = target; }
};

// The factor by which a one-pole glide of 10 ms keeps its distance over n samples, computed in
// single precision as the gains use it.
float glideFactor (int n, double sampleRate) noexcept;

// Up to 128 samples of delay on two channels, gliding linearly between two read positions when
// the delay changes, so that a slot's model moves in time without a click.
struct DelayLine
{
    static constexpr int length = 128;

    std::array<std::array<float, length>, 2> history {}; // the last 128 inputs of each channel
    std::int32_t current = 0;
    std::int32_t previous = 0;
    std::int32_t target = 0;
    std::int32_t rampPos = 0;
    std::int32_t rampLen = 0; // 0 while no glide runs

    bool gliding() const noexcept { return rampPos < rampLen; }

    // Delays n samples of one channel (0 or 1) in place.
    void apply (int channel, float* samples, int n) noexcept;
    // Once per chunk after all channels: the glide moves on, and a waiting target starts the next.
    void advance (int n) noexcept;
    // A new delay, reached over rampLength samples; while a glide runs it only becomes the target.
    void glideTo (std::int32_t delay, std::int32_t rampLength) noexcept;
    // A new delay at once, with the history forgotten.
    void setNow (std::int32_t delay) noexcept;
    // Forgets the history and any glide, keeping the delay wanted.
    void settle() noexcept;
    void clearChannel (int channel) noexcept { history[static_cast<std::size_t> (channel)].fill (0.0f); }
};

// Where the two slots' mix and the model signal's level stand before and after a chunk, and
// which slots are parked.
struct SlotMixStep
{
    double mixFrom = 0.0, mixTo = 0.0;
    double levelFrom = 0.0, levelTo = 0.0;
    bool parked0 = false, parked1 = false;
};

// Mixes one channel of slot 1's output into slot 0's (in place): slot 0 alone while the mix
// rests at 0 with slot 1 parked, slot 1 alone while it rests at 1 with slot 0 parked, else a
// linear crossfade ramped per sample; then the level, ramped, unless it stays at 1. Both ramp
// in double, as the step holds them, not through GainStep's single-precision ramp.
void mixSlots (float* slot0, const float* slot1, int n, const SlotMixStep& step) noexcept;
} // namespace wendmark::rigplayer
