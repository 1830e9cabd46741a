#pragma once

#include <cstdint>

namespace kestruneamp
{
// A trapezoidal (zero-delay-feedback) state-variable filter for up to 16 channels, designed as a
// high-pass. The reverb's tone filter and the chorus's crossover run on it; they differ only in
// the damping k. Audio thread (and preparation while no audio runs).
struct SvfFilter
{
    static constexpr int maxChannels = 16;
    static constexpr double sqrt2 = 1.4142135623730949;

    double rate = 48000.0;
    std::int32_t channels = 2;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double m0 = 1.0, m1 = 0.0, m2 = 0.0;
    float s1[maxChannels] {};
    float s2[maxChannels] {};
    std::int32_t flushCounter = 0;

    // Designs the high-pass (outputs 1, -k, -1) at min(0.49 * rate, max(1, frequency)).
    void designHighPass (double frequency, double k) noexcept;

    // Zeroes every state and the flush counter.
    void clear() noexcept;

    // Zeroes both states of every channel in use whose first or second state is not finite.
    void flushNonFinite() noexcept;

    double step (int channel, double x) noexcept
    {
        const double t = x - s2[channel];
        const double bp = a1 * s1[channel] + a2 * t;
        const double lp = s2[channel] + a2 * s1[channel] + a3 * t;
        s1[channel] = static_cast<float> (2.0 * bp - s1[channel]);
        s2[channel] = static_cast<float> (2.0 * lp - s2[channel]);
        return m0 * x + m1 * bp + m2 * lp;
    }
};
} // namespace kestruneamp
