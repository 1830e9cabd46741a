#pragma once

// The machine's multiply-add rate, the reference the network benchmarks divide by: a model's
// time per sample over the time its multiply-adds alone would take is a ratio that survives a
// noisy machine (1.0 would be the machine's limit).

#include "platform/CpuFeatures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace kestrune::bench
{
// Multiply-adds per second of twelve independent chains of eight-lane multiply-adds: the most the
// core can do, with nothing to load. Inlined into a caller built for the instructions to measure.
__attribute__ ((always_inline)) inline double multiplyAddChains()
{
    typedef float Vec __attribute__ ((vector_size (32)));
    constexpr int chains = 12;
    Vec acc[chains];
    for (int c = 0; c < chains; ++c)
        acc[c] = Vec {} + 0.001f * static_cast<float> (c);
    const Vec scale = Vec {} + 0.999f, offset = Vec {} + 0.0001f;
    constexpr long rounds = 1'000'000;

    const auto start = std::chrono::steady_clock::now();
    for (long r = 0; r < rounds; ++r)
    {
        for (int c = 0; c < chains; ++c)
            acc[c] = acc[c] * scale + offset;
    }
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    for (auto& a : acc)
        benchmark::DoNotOptimize (a);
    return static_cast<double> (rounds) * chains * 8 / seconds;
}

__attribute__ ((target ("avx2,fma"))) inline double multiplyAddRunRateAvx2() { return multiplyAddChains(); }

// The widest multiply-add the processor has, whichever kernel path a case runs: the bound stays
// the machine's.
inline double multiplyAddRunRate()
{
    if (wendmark::platform::cpuSupports (wendmark::platform::KernelPath::avx2))
        return multiplyAddRunRateAvx2();
    return multiplyAddChains();
}

// The best of several short runs, so that a moment of preemption does not lower the bound.
inline double multiplyAddRate()
{
    double best = 0.0;
    for (int run = 0; run < 8; ++run)
        best = std::max (best, multiplyAddRunRate());
    return best;
}
} // namespace kestrune::bench
