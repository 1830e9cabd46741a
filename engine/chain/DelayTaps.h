#pragma once

#include <cstdint>

namespace kestruneamp
{
// The four read taps of the delay engine. Each tap reads the echo line at a ratio of the delay
// time with a level and a pan; a new ratio glides like the delay time, a new level or pan ramps
// the tap's gains over 20 ms. The constructor's taps (one full-length tap at unit gain) make
// the engine's single-tap shortcut hold. Part of Delay; audio thread.
class DelayTaps
{
public:
    struct Tap
    {
        float ratio = 1.0f; // share of the delay time, (0, 1]
        float level = 0.0f; // 0 .. 1
        float pan = 0.0f;   // -1 (left) .. 1 (right)
    };

    static constexpr int count = 4;

    // The gain ramp length in samples (at least 1); every gain and countdown to 0, current
    // ratios to the taps' ratios, not primed.
    void prepare (int rampLength) noexcept;

    // Sets tap k; values that are not finite keep the old ones. True when the summed tap level
    // (the first echo's level, which the tail estimate uses) changed.
    bool set (int k, const Tap& tap) noexcept;

    // At the start of a call with c >= 1 channels: sets the gains for the channel layout the
    // first time, and ramps channel 0 to the new layout when it changes between mono and stereo.
    void prime (int c) noexcept;

    // Drops the gains, so the next call sets them afresh.
    void unprime() noexcept { gainsPrimed = false; }

    // Every current ratio is its tap's ratio and no gain ramps.
    bool settled() const noexcept;

    // Exactly one tap reads the full delay at gain 1 on the first c channels and the others are
    // silent there: the echo is the main read itself.
    bool singleTapShortcut (int c) const noexcept;

    // One sample of the ratio glides (coefficient as the delay time's) and the gain ramps.
    void step (double glide) noexcept;

    // The current ratios jump to the taps' ratios.
    void snapRatios() noexcept;

    const Tap& tap (int k) const noexcept { return taps[k]; }
    double currentRatio (int k) const noexcept { return ratios[k]; }
    float gain (int k, int channel) const noexcept { return gains[k][channel]; }
    double summedLevel() const noexcept { return summed; }

private:
    float targetFor (int k, int channel) const noexcept;
    void rampTo (int k, int channel, float target) noexcept;

    Tap taps[count];
    float left[count] {}, right[count] {};
    double ratios[count] { 1.0, 1.0, 1.0, 1.0 };
    float gains[count][2] {};
    float starts[count][2] {};
    float targets[count][2] {};
    std::int32_t countdowns[count][2] {};
    std::int32_t rampLength = 1;
    double rampStep = 1.0;
    double summed = 0.0;
    bool gainsPrimed = false;
    bool mono = false;
};
} // namespace kestruneamp
