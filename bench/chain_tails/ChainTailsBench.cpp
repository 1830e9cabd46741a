// The time effects and the bass voicing stages at 48 kHz, stereo, in blocks of 64 and 512
// samples, as the bass chain runs them: the reverb and the delay inside the tail runner (both
// channels), the envelope filter and the octave divider on channel 0. "per_frame" is the time
// per stereo sample frame: 1 % of one core at 48 kHz is 208 ns per frame, and every stage's
// budget is 1.5 % (312 ns).

#include "chain/Delay.h"
#include "chain/EnvelopeFilter.h"
#include "chain/OctaveDivider.h"
#include "chain/Reverb.h"
#include "chain/TailRunner.h"

#include "../support/BassLine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
using kestrune::bench::BassLine;
using kestrune::bench::countFrames;
using kestrune::bench::maxBlock;
using kestrune::bench::rate;

constexpr kestruneamp::BlockSwitches playing { true, true };

void ReverbStage (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    BassLine signal;
    kestruneamp::Reverb reverb;
    kestruneamp::TailRunner runner;
    runner.prepare (rate, maxBlock, playing, playing);
    runner.reverb.ready = reverb.prepare (maxBlock, 2, rate);
    reverb.applyType (static_cast<std::uint32_t> (state.range (1)));
    reverb.setMix (0.3f);
    runner.reverb.historyWanted = 1;
    for (auto _ : state)
    {
        runner.runReverbTails (reverb, playing, true, signal.next (n), 2, n);
        benchmark::ClobberMemory();
    }
    countFrames (state, n);
}

void DelayStage (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    const bool fourTaps = state.range (1) != 0;
    BassLine signal;
    kestruneamp::Delay delay;
    kestruneamp::TailRunner runner;
    delay.setRepeats (0.5f);
    delay.setOffset (8.0f);
    if (fourTaps)
    {
        delay.setTap (1, { 0.75f, 0.5f, -0.5f });
        delay.setTap (2, { 0.5f, 0.5f, 0.5f });
        delay.setTap (3, { 0.25f, 0.25f, 0.0f });
    }
    runner.prepare (rate, maxBlock, playing, playing);
    runner.delay.ready = delay.prepare (rate, maxBlock, 2);
    runner.delay.historyWanted = 1;
    for (auto _ : state)
    {
        runner.runDelayTails (delay, playing, true, signal.next (n), 2, n);
        benchmark::ClobberMemory();
    }
    countFrames (state, n);
}

void EnvelopeFilterStage (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    BassLine signal;
    kestruneamp::EnvelopeFilter filter;
    filter.prepare (rate);
    kestruneamp::EnvelopeFilter::Settings settings;
    settings.bandpass = static_cast<std::int32_t> (state.range (1));
    settings.sensitivityDb = 12.0f;
    filter.applySettings (settings);
    std::vector<float> key (maxBlock);
    for (auto _ : state)
    {
        auto* channels = signal.next (n);
        std::copy_n (channels[0], n, key.data());
        filter.process (channels, 1, n, key.data(), true);
        benchmark::ClobberMemory();
    }
    countFrames (state, n);
}

void OctaveStage (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    BassLine signal;
    kestruneamp::OctaveDivider octave;
    octave.prepare (rate);
    octave.applySettings ({ 1.25f, 300.0f, 10.0f, -50.0f });
    for (auto _ : state)
    {
        octave.process (signal.next (n), 1, n);
        benchmark::ClobberMemory();
    }
    countFrames (state, n);
}
} // namespace

BENCHMARK (ReverbStage)->ArgNames ({ "block", "type" })->ArgsProduct ({ { 64, 512 }, { 0, 5 } });
BENCHMARK (DelayStage)->ArgNames ({ "block", "four_taps" })->ArgsProduct ({ { 64, 512 }, { 0, 1 } });
BENCHMARK (EnvelopeFilterStage)->ArgNames ({ "block", "bandpass" })->ArgsProduct ({ { 64, 512 }, { 0, 1 } });
BENCHMARK (OctaveStage)->ArgName ("block")->Arg (64)->Arg (512);
