// The polyphonic analyser on the message thread's 30 Hz tick, at 44.1, 48 and 96 kHz, over a
// four-string bass playing single notes and pairs: the wall time of each analyse call, the worst
// call, the worst of the calls that spent the whole 2,000,000-unit budget (the target is 5 ms on
// one core, 15 % of a tick; also as the thread's CPU time, which leaves out waits for a core on a
// busy machine), the time per work unit and the ticks one published window takes. The core's own
// radix-2 transform races the chain's real FFT of the same size in the same run.

#include "analysis/TunerAnalysis.h"
#include "chain/RealFft.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace
{
using kestruneamp::TunerAnalysis;

// This thread's CPU time, in seconds: on a shared machine it leaves out the time the call waited
// for a core.
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + 1.0e-9 * static_cast<double> (t.tv_nsec);
}
using kestruneamp::TunerRing;

// Plucked strings: twelve partials of 1/k decaying faster up the series, a broadband attack and
// noise 80 dB down.
std::vector<float> playing (double rate, double seconds)
{
    std::vector<float> out (static_cast<std::size_t> (seconds * rate));
    std::mt19937 random (5);
    std::normal_distribution<double> gauss (0.0, 1.0);
    for (auto& x : out)
        x = static_cast<float> (3.0e-5 * gauss (random));
    const double notes[][2] = { { 41.2034, 0.0 }, { 55.0, 73.4162 }, { 97.9989, 0.0 }, { 41.2034, 97.9989 } };
    for (std::size_t n = 0; n * 2.5 + 0.3 < seconds && n < 8; ++n)
        for (const double hz : notes[n % 4])
        {
            if (hz <= 0.0)
                continue;
            const auto onset = static_cast<std::size_t> ((n * 2.5 + 0.3) * rate);
            for (int k = 1; k <= 12; ++k)
            {
                const double w = 2.0 * std::numbers::pi * k * hz / rate;
                const double decay = std::pow (10.0, -8.0 * std::pow (k, 0.8) / 20.0 / rate);
                double gain = 0.18 / k;
                for (std::size_t i = onset; i < std::min (out.size(), onset + static_cast<std::size_t> (2.4 * rate)); ++i, gain *= decay)
                    out[i] += static_cast<float> (gain * std::sin (w * static_cast<double> (i - onset) + k));
            }
            for (std::size_t i = onset; i < onset + static_cast<std::size_t> (0.02 * rate); ++i)
                out[i] += static_cast<float> (0.3 * gauss (random) * std::exp (-static_cast<double> (i - onset) / (0.003 * rate)));
        }
    return out;
}

void AnalyseTick (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    auto ring = std::make_unique<TunerRing>();
    auto analysis = std::make_unique<TunerAnalysis>();
    analysis->prepare (rate);
    analysis->setTuning (kestruneamp::tunings[4], 440.0);
    const auto signal = playing (rate, 20.0);
    const auto tick = static_cast<std::size_t> (rate / 30.0);

    std::size_t position = 0;
    double seconds = 0.0, work = 0.0, worst = 0.0, worstFullBudget = 0.0, worstFullBudgetCpu = 0.0, mostUnits = 0.0;
    std::int64_t ticks = 0, windows = 0, fullBudgetCalls = 0, busyTicks = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (position + tick > signal.size())
            position = 0;
        ring->write (signal.data() + position, static_cast<int> (tick));
        position += tick;
        const double before = analysis->workDone;
        const double end = analysis->result.windowEnd;
        state.ResumeTiming();

        const double cpuStart = threadSeconds();
        const auto start = std::chrono::steady_clock::now();
        analysis->analyse (*ring);
        const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        const double cpu = threadSeconds() - cpuStart;

        state.PauseTiming();
        const double spent = analysis->workDone - before;
        seconds += elapsed;
        work += spent;
        worst = std::max (worst, elapsed);
        mostUnits = std::max (mostUnits, spent);
        if (spent >= TunerAnalysis::workBudget)
        {
            ++fullBudgetCalls;
            worstFullBudget = std::max (worstFullBudget, elapsed);
            worstFullBudgetCpu = std::max (worstFullBudgetCpu, cpu);
        }
        ++ticks;
        const bool published = analysis->result.windowEnd != end;
        windows += published ? 1 : 0;
        busyTicks += published || analysis->analysisRunning ? 1 : 0;
        state.ResumeTiming();
    }
    state.counters["ns_per_unit"] = work > 0.0 ? 1.0e9 * seconds / work : 0.0;
    // Ticks per published window: of all ticks, and of those that worked on a window.
    state.counters["ticks_per_window"] = windows > 0 ? static_cast<double> (ticks) / static_cast<double> (windows) : 0.0;
    state.counters["busy_ticks_per_window"] = windows > 0 ? static_cast<double> (busyTicks) / static_cast<double> (windows) : 0.0;
    state.counters["worst_call_ms"] = 1.0e3 * worst;
    state.counters["worst_full_budget_call_ms"] = 1.0e3 * worstFullBudget;
    state.counters["worst_full_budget_call_cpu_ms"] = 1.0e3 * worstFullBudgetCpu;
    state.counters["full_budget_calls"] = static_cast<double> (fullBudgetCalls);
    state.counters["most_units_in_a_call"] = mostUnits;
}

// The core's transform of 8,192 points, as the whole window's pass uses it, per work unit.
void CoreFft8192 (benchmark::State& state)
{
    auto analysis = std::make_unique<TunerAnalysis>();
    std::vector<TunerAnalysis::Complex> input (8192), data (8192);
    std::mt19937 random (3);
    std::normal_distribution<double> gauss (0.0, 1.0);
    for (auto& x : input)
        x = gauss (random);
    for (auto _ : state)
    {
        // A fresh input every time: transforming in place again and again would grow the values
        // into infinities, on which arithmetic is slow.
        std::copy (input.begin(), input.end(), data.begin());
        analysis->fft (data.data(), 8192);
        benchmark::DoNotOptimize (data.data());
    }
    state.counters["units"] = 2.5 * 8192 * 13;
}

// The reference: the chain's real FFT of the same length (single precision, real input).
void ChainRealFft8192 (benchmark::State& state)
{
    kestruneamp::RealFft fft;
    fft.init (8192);
    kestruneamp::AlignedFloats input (8192), spectrum (8192);
    for (std::size_t i = 0; i < 8192; ++i)
        input[i] = static_cast<float> (std::sin (0.01 * static_cast<double> (i)));
    for (auto _ : state)
    {
        fft.forward (input.data(), spectrum.data());
        benchmark::DoNotOptimize (spectrum.data());
    }
}
} // namespace

BENCHMARK (AnalyseTick)->Arg (44100)->Arg (48000)->Arg (96000)->Unit (benchmark::kMicrosecond)->Iterations (600);
BENCHMARK (CoreFft8192)->Unit (benchmark::kMicrosecond);
BENCHMARK (ChainRealFft8192)->Unit (benchmark::kMicrosecond);
