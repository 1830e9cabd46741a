#pragma once

#include <cstdint>

namespace kestruneamp
{
// One trapezoidal state-variable filter section for up to 16 channels, designed for one role by
// its damping and its output weights (low-pass 0, 0, 1; high-pass 1, -k, -1; all-pass
// 1, -2k, 0). The envelope filter's keep-lows split, crossover and phase-matching all-pass and
// the octave divider's analysis and voice filters are built from it. Double-precision
// arithmetic, float states. Audio thread (and preparation).
struct SvfSection
{
    static constexpr int maxChannels = 16;

    double rate = 48000.0;
    std::int32_t channels = 1;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double m0 = 1.0, m1 = 0.0, m2 = 0.0;
    float ic1[maxChannels] {};
    float ic2[maxChannels] {};

    // Designs the section at f clamped to [1 Hz, 0.49 * rate] with damping k and the weights.
    void design (double f, double k, double w0, double w1, double w2) noexcept;

    // One sample of channel c; the output is rounded to float.
    float process (double in, int c) noexcept
    {
        const double d = in - ic2[c];
        const double band = a1 * ic1[c] + a2 * d;
        const double low = ic2[c] + a2 * ic1[c] + a3 * d;
        ic1[c] = static_cast<float> (2.0 * band - ic1[c]);
        ic2[c] = static_cast<float> (2.0 * low - ic2[c]);
        return static_cast<float> (m0 * in + m1 * band + m2 * low);
    }

    void clear() noexcept;
    void clearChannel (int c) noexcept;

    // The 64-sample flush: a channel whose states are not both finite is zeroed, and states
    // below 1e-15 in magnitude become 0.
    void flushTiny() noexcept;

    // Zeroes the channels whose states are not both finite.
    void flushNonFinite() noexcept;

    // True while every state of the channels in use is exactly zero.
    bool isAtRest() const noexcept;
};

// The same flush rule for one (ic1, ic2) pair of states outside a section.
void flushStatePair (float& s1, float& s2, bool tinyToo) noexcept;
} // namespace kestruneamp
