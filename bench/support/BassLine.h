#pragma once

// What the chain benchmarks play: one second of a loud bass line (a low E with harmonics,
// plucked twice a second, a little noise), looped, at 48 kHz in two channels, and the counter
// that reports the time per stereo sample frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace kestrune::bench
{
constexpr double rate = 48000.0;
constexpr int maxBlock = 512;

struct BassLine
{
    static constexpr int loopLength = 48000;

    std::vector<float> source[2];
    std::vector<float> work[2];
    int position = 0;
    float* channels[2] {};

    explicit BassLine (double gain = 0.9)
    {
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-0.01f, 0.01f);
        for (auto& s : source)
        {
            s.resize (loopLength);
            for (int i = 0; i < loopLength; ++i)
            {
                const double t = i / rate;
                double x = 0.0;
                for (int h = 1; h <= 6; ++h)
                    x += std::sin (2.0 * std::numbers::pi * 41.2 * h * t) / h;
                const double envelope = std::exp (-3.0 * std::fmod (t, 0.5));
                s[static_cast<std::size_t> (i)] = static_cast<float> (gain * 0.5 * envelope * x) + noise (random);
            }
        }
        work[0].resize (maxBlock);
        work[1].resize (maxBlock);
    }

    // The next block, copied into the work buffers.
    float* const* next (int n)
    {
        if (position + n > loopLength)
            position = 0;
        for (int c = 0; c < 2; ++c)
            std::copy_n (source[c].begin() + position, n, work[c].begin());
        position += n;
        channels[0] = work[0].data();
        channels[1] = work[1].data();
        return channels;
    }
};

// Reports "per_frame": the time per stereo sample frame of n-sample blocks. 1 % of one core at
// 48 kHz is 208 ns per frame.
inline void countFrames (benchmark::State& state, int n)
{
    state.counters["per_frame"] = benchmark::Counter (static_cast<double> (n), benchmark::Counter::kIsIterationInvariantRate
                                                                                   | benchmark::Counter::kInvert);
}
} // namespace kestrune::bench
