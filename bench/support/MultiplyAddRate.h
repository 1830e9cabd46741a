#pragma once

// The machine's multiply-add rate, the reference the network benchmarks divide by: the time the
// multiply-adds of a model's sample alone would take at that rate, over the model's time per
// sample, is a ratio that survives a noisy machine (1.0 would be the machine's limit).

#include "platform/CpuFeatures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace kestrune::bench
{
// Multiply-adds per second of twelve independent chains of multiply-adds on registers of Vec: the
// most the core can do, with nothing to load. Inlined into a caller built for the instructions to
// measure.
template <typename Vec>
__attribute__ ((always_inline)) inline double multiplyAddChains()
{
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
    return static_cast<double> (rounds) * chains * static_cast<double> (sizeof (Vec) / sizeof (float)) / seconds;
}

typedef float EightFloats __attribute__ ((vector_size (32)));
typedef float SixteenFloats __attribute__ ((vector_size (64)));

inline double multiplyAddRunRateBaseline() { return multiplyAddChains<EightFloats>(); }
__attribute__ ((target ("avx2,fma"))) inline double multiplyAddRunRateAvx2() { return multiplyAddChains<EightFloats>(); }
__attribute__ ((target ("avx512f,avx512vl,fma"))) inline double multiplyAddRunRateAvx512()
{
    return multiplyAddChains<SixteenFloats>();
}

// The best of several short runs, so that a moment of preemption does not lower the bound.
template <typename Run>
double bestOf (Run run)
{
    double best = 0.0;
    for (int round = 0; round < 8; ++round)
        best = std::max (best, run());
    return best;
}

// The rate of eight-lane multiply-adds (AVX2 with FMA where the processor has it), whichever kernel
// path a case runs: the bound stays the machine's.
inline double multiplyAddRate()
{
    if (wendmark::platform::cpuSupports (wendmark::platform::KernelPath::avx2))
        return bestOf (multiplyAddRunRateAvx2);
    return bestOf (multiplyAddRunRateBaseline);
}

// The rate of sixteen-lane multiply-adds where the processor has AVX-512, else 0.
inline double wideMultiplyAddRate()
{
    if (wendmark::platform::cpuSupports (wendmark::platform::KernelPath::avx512))
        return bestOf (multiplyAddRunRateAvx512);
    return 0.0;
}
} // namespace kestrune::bench
