// The chain's stages at 48 kHz, stereo, in blocks of 64 and 512 samples. The "frame" rate is
// reported as time per stereo sample frame: 1 % of one core at 48 kHz is 208 ns per frame. The
// limiter also races a naive limiter that scans its whole look-ahead window at every
// oversampled step, measured in the same run. The limiter and the drive, whose oversamplers run the
// resampler kernels, play once per kernel path the processor supports (the label names it).

#include "chain/AmpEq.h"
#include "chain/BypassWire.h"
#include "chain/Chorus.h"
#include "chain/Compressor.h"
#include "chain/DiodeDrive.h"
#include "chain/FixedDelay.h"
#include "chain/HpLpFilter.h"
#include "chain/Limiter.h"
#include "chain/NoiseGate.h"
#include "chain/Oversampler.h"

#include "../support/BassLine.h"
#include "../support/KernelPaths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace
{
using kestrune::bench::countFrames;
using kestrune::bench::maxBlock;
using kestrune::bench::rate;
using Signal = kestrune::bench::BassLine;

void HpLpFilterPair (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    Signal signal;
    kestruneamp::HpLpFilter filter;
    filter.prepare (rate);
    const kestruneamp::HpLpFilter::Spec spec { true, 35.0, true, 4500.0 };
    for (auto _ : state)
    {
        filter.process (signal.next (n), 2, n, spec);
        benchmark::ClobberMemory();
    }
    countFrames (state, n);
}

void NoiseGateKernel (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    Signal signal;
    kestruneamp::NoiseGate gate;
    gate.prepare (rate, 2, maxBlock, true);
    for (auto _ : state)
    {
        auto* ch = signal.next (n);
        gate.process (ch, 2, n, true, -40.0f);
        gate.applyGain (ch, 2, n);
        benchmark::ClobberMemory();
    }
    countFrames (state, n);
}

void CompressorPair (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    const auto character = static_cast<int> (state.range (1));
    Signal signal;
    kestruneamp::Compressor comp[2];
    kestruneamp::CompHistory history;
    history.prepare (rate);
    for (auto& c : comp)
    {
        c.prepare (maxBlock, rate);
        c.snapAmount (1.0);
    }
    comp[0].history = &history;
    for (auto _ : state)
    {
        auto* ch = signal.next (n);
        for (int c = 0; c < 2; ++c)
            comp[c].process (ch[c], n, kestruneamp::MixRamp {}, 1, 0, 1.0, -30.0, 4.0, character);
        benchmark::ClobberMemory();
    }
    countFrames (state, n);
}

void ChorusStereo (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    Signal signal;
    kestruneamp::Chorus chorus;
    chorus.prepare (rate, maxBlock, 2);
    kestruneamp::ChorusRefresh refresh;
    refresh.apply (chorus, 0.7f, 0.8f, 300.0f);
    for (auto _ : state)
    {
        chorus.process (signal.next (n), 2, n);
        benchmark::ClobberMemory();
    }
    countFrames (state, n);
}

void AmpEqBank (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    const bool everySlot = state.range (1) != 0;
    Signal signal;
    kestruneamp::AmpEq bank;
    bank.setRate (rate);
    bank.setChannelCount (2);
    kestruneamp::EqSpec spec;
    spec.loDb = 3.0;
    spec.b1Db = -4.0;
    spec.hiDb = 2.0;
    if (everySlot)
    {
        spec.hpfOn = spec.lpfOn = spec.b3On = true;
        spec.hpfSlope = spec.lpfSlope = 48;
        spec.b2Db = 2.0;
        spec.b3Db = -3.0;
    }
    bank.design (spec, true);
    for (auto _ : state)
    {
        bank.process (signal.next (n), 2, n);
        benchmark::ClobberMemory();
    }
    countFrames (state, n);
}

void LimiterStereo (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    const kestrune::bench::CaseKernelPath path (state, 1);
    Signal signal (2.0); // drives the limiter into reduction
    auto limiter = std::make_unique<kestruneamp::Limiter>();
    limiter->prepare (rate, 2, maxBlock);
    limiter->configure ({ -1.3, 60.0 });
    for (auto _ : state)
    {
        limiter->process (signal.next (n), 2, n);
        benchmark::ClobberMemory();
    }
    countFrames (state, n);
}

// The reference: the same oversampling and gain law, but the loudest value of the look-ahead
// window is found by scanning the whole window at every oversampled step.
class NaiveLimiter
{
public:
    NaiveLimiter()
    {
        oversampler.prepare (4, 2, 16);
        for (auto& w : work)
            w.assign (4 * maxBlock, 0.0f);
        for (auto& d : delay)
            d.assign (4 * lookAhead, 0.0f);
        peaks.assign (4 * lookAhead + 1, 0.0f);
        release = static_cast<float> (std::exp (-1.0 / (0.06 * rate * 4)));
    }

    void process (float* const* channels, int n)
    {
        float* up[] = { work[0].data(), work[1].data() };
        oversampler.upsample (channels, 2, n, up);
        const int window = static_cast<int> (peaks.size());
        for (int j = 0; j < 4 * n; ++j)
        {
            peaks[static_cast<std::size_t> (peakPosition)] = std::max (std::fabs (up[0][j]), std::fabs (up[1][j]));
            peakPosition = (peakPosition + 1) % window;
            const float loudest = *std::max_element (peaks.begin(), peaks.end());
            const float needed = std::min (0.0f, -1.3f - 20.0f * std::log10 (std::max (loudest, 1e-12f)));
            gain = std::min (gain * release, needed);
            const float linear = std::pow (10.0f, gain / 20.0f);
            for (int c = 0; c < 2; ++c)
            {
                float& slot = delay[c][static_cast<std::size_t> (delayPosition)];
                const float delayed = slot;
                slot = up[c][j];
                up[c][j] = delayed * linear;
            }
            delayPosition = (delayPosition + 1) % (4 * lookAhead);
        }
        const float* down[] = { work[0].data(), work[1].data() };
        oversampler.downsample (down, 2, n, channels);
    }

private:
    static constexpr int lookAhead = 48;
    kestruneamp::Oversampler oversampler;
    std::vector<float> work[2], delay[2], peaks;
    int peakPosition = 0, delayPosition = 0;
    float gain = 0.0f, release = 0.0f;
};

void NaiveLimiterReference (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    Signal signal (2.0);
    NaiveLimiter limiter;
    for (auto _ : state)
    {
        limiter.process (signal.next (n), n);
        benchmark::ClobberMemory();
    }
    countFrames (state, n);
}

void BypassWires (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    const auto capacity = static_cast<int> (state.range (1));
    Signal signal;
    kestruneamp::BypassWire wire;
    wire.reset (capacity, true);
    std::vector<float> out[2] { std::vector<float> (maxBlock), std::vector<float> (maxBlock) };
    float* outs[] = { out[0].data(), out[1].data() };
    for (auto _ : state)
    {
        wire.process (signal.next (n), outs, 2, n, capacity);
        benchmark::ClobberMemory();
    }
    countFrames (state, n);
}

void LimiterDryPath (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    Signal signal;
    kestruneamp::FixedDelay delay;
    delay.prepare (2, 63);
    for (auto _ : state)
    {
        auto* ch = signal.next (n);
        delay.process (ch, ch, 2, n);
        benchmark::ClobberMemory();
    }
    countFrames (state, n);
}

void DriveStereo (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    const kestrune::bench::CaseKernelPath path (state, 1);
    Signal signal;
    kestruneamp::DiodeDrive drive[2];
    for (auto& d : drive)
    {
        d.prepare (rate);
        d.setTargets (6.0f, 6.0f, 0.0f);
        d.prime();
    }
    for (auto _ : state)
    {
        auto* ch = signal.next (n);
        for (int c = 0; c < 2; ++c)
            drive[c].process (ch[c], n);
        benchmark::ClobberMemory();
    }
    countFrames (state, n);
}
} // namespace

BENCHMARK (HpLpFilterPair)->Arg (64)->Arg (512);
BENCHMARK (NoiseGateKernel)->Arg (64)->Arg (512);
BENCHMARK (CompressorPair)->ArgsProduct ({ { 64, 512 }, { 0, 1, 2, 3, 4 } });
BENCHMARK (ChorusStereo)->Arg (64)->Arg (512);
BENCHMARK (AmpEqBank)->ArgsProduct ({ { 64, 512 }, { 0, 1 } });
BENCHMARK (LimiterStereo)->ArgsProduct ({ { 64, 512 }, kestrune::bench::kernelPathArguments() });
BENCHMARK (NaiveLimiterReference)->Arg (64)->Arg (512);
BENCHMARK (BypassWires)->ArgsProduct ({ { 64, 512 }, { 63, 4096 } });
BENCHMARK (LimiterDryPath)->Arg (64)->Arg (512);
BENCHMARK (DriveStereo)->ArgsProduct ({ { 64, 512 }, kestrune::bench::kernelPathArguments() });
