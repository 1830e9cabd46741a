// One frame of the live spectrum analyser at orders 11 (the TONE view and the EQ, reverb and
// cabinet pictures) and 14 (the whole-screen EQ): window, transform, levels and the curves. A view
// ticks it 30 times a second, so one frame's share of a 33.3 ms frame on one core is the figure to
// watch ("frame_share", in percent; budgets 0.5 % at order 11 and 3 % at order 14). Each order
// also races the signal chain's real FFT of the same length, measured in the same run, so the
// ratio of the analyser's complex transform to the real one survives a noisy machine.

#include "kit/LiveSpectrum.h"

#include "chain/AlignedFloats.h"
#include "chain/InPlaceFft.h"
#include "chain/RealFft.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace
{
constexpr double frameSeconds = 1.0 / 30.0;

void fill (float* x, int n)
{
    for (int i = 0; i < n; ++i)
        x[i] = static_cast<float> (0.5 * std::sin (0.01 * i) + 0.25 * std::sin (0.37 * i));
}

void liveSpectrumFrame (benchmark::State& state)
{
    const auto order = static_cast<int> (state.range (0));
    const auto n = 1 << order;
    auto spectrum = std::make_unique<kestruneamp::LiveSpectrum>();
    std::vector<float> frame (static_cast<std::size_t> (n));
    fill (frame.data(), n);
    spectrum->analyse (order);
    for (auto _ : state)
    {
        // The tick's own copy of the frame; the analysis windows its input in place.
        std::copy (frame.begin(), frame.end(), spectrum->input.begin());
        spectrum->analyse (order);
        benchmark::DoNotOptimize (spectrum->smoothed.data());
    }
    // Seconds per frame over a 30 Hz frame, in percent: the inverse of (frames per second × v).
    state.counters["frame_share"] = benchmark::Counter (frameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate
                                                                                  | benchmark::Counter::kInvert);
}

void realFftForward (benchmark::State& state)
{
    const auto n = 1 << static_cast<int> (state.range (0));
    kestruneamp::RealFft fft;
    fft.init (n);
    kestruneamp::AlignedFloats frame (static_cast<std::size_t> (n)), input (static_cast<std::size_t> (n)),
        spectrum (static_cast<std::size_t> (n));
    fill (frame.data(), n);
    for (auto _ : state)
    {
        std::copy (frame.begin(), frame.end(), input.begin());
        fft.forward (input.data(), spectrum.data());
        benchmark::DoNotOptimize (spectrum.data());
    }
}
// The analyser's transform alone: the complex in-place FFT of a real frame.
void inPlaceFft (benchmark::State& state)
{
    const auto n = 1 << static_cast<int> (state.range (0));
    std::vector<float> frame (static_cast<std::size_t> (n));
    fill (frame.data(), n);
    std::vector<std::complex<float>> work (static_cast<std::size_t> (n));
    for (auto _ : state)
    {
        std::copy (frame.begin(), frame.end(), work.begin());
        kestruneamp::fftInPlace (work.data(), n, false);
        benchmark::DoNotOptimize (work.data());
    }
}
} // namespace

BENCHMARK (inPlaceFft)->Arg (11)->Arg (14)->Unit (benchmark::kMicrosecond);
BENCHMARK (liveSpectrumFrame)->Arg (11)->Arg (14)->Unit (benchmark::kMicrosecond);
BENCHMARK (realFftForward)->Arg (11)->Arg (14)->Unit (benchmark::kMicrosecond);
