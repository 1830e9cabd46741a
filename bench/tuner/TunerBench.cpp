// One tick of the tuner driver at 44.1, 48 and 96 kHz with a plucked bass note in the ring:
// "Needle" (snapshot, decimation, pitch, note state), "Strobe" with a tick's worth of new samples
// and "Strobe" with the most one tick reads (24,576). The tick runs on the message thread 30 times
// a second: 1 ms is 3 % of one core. Each rate also races a plain copy of the whole ring, the
// least a tick that reads the ring can cost, measured in the same run.

#include "processor/TunerDriver.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using kestruneamp::TunerContext;
using kestruneamp::TunerDriver;
using kestruneamp::TunerRing;

std::int32_t benchNow = 0;
std::int32_t benchClock() noexcept
{
    return benchNow += 33;
}

// A low E with its first eight harmonics, decaying slowly, in blocks of n.
struct Note
{
    double rate;
    double time = 0.0;
    std::vector<float> block;

    const float* next (int n)
    {
        block.resize (static_cast<std::size_t> (n));
        for (auto& x : block)
        {
            double sum = 0.0;
            for (int k = 1; k <= 8; ++k)
                sum += std::sin (2.0 * std::numbers::pi * k * 41.2 * time) / k;
            x = static_cast<float> (0.2 * sum * std::exp (-0.5 * std::fmod (time, 4.0)));
            time += 1.0 / rate;
        }
        return block.data();
    }
};

void tunerTick (benchmark::State& state, int display, bool fullRead)
{
    const double rate = static_cast<double> (state.range (0));
    auto ring = std::make_unique<TunerRing>();
    auto driver = std::make_unique<TunerDriver>();
    TunerContext context;
    context.sampleRate = rate;
    context.editorOpen = true;
    context.display = display;
    context.clock = benchClock;
    Note note { rate, 0.0, {} };
    const int perTick = fullRead ? static_cast<int> (TunerRing::readLimit) : static_cast<int> (rate / 30.0);
    // The set-up tick and a full ring, outside the measurement.
    ring->write (note.next (TunerRing::size), TunerRing::size);
    driver->tick (context, *ring);

    // The ring is written between the ticks, as the audio thread does, outside the measurement.
    std::vector<std::vector<float>> blocks;
    for (int k = 0; k < 16; ++k)
    {
        const float* b = note.next (perTick);
        blocks.emplace_back (b, b + perTick);
    }
    std::size_t k = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ring->write (blocks[k++ % blocks.size()].data(), perTick);
        state.ResumeTiming();
        driver->tick (context, *ring);
        benchmark::DoNotOptimize (driver->track.pitchHz);
    }
}

void Needle (benchmark::State& state)
{
    tunerTick (state, TunerDriver::needle, false);
}

void StrobeTick (benchmark::State& state)
{
    tunerTick (state, TunerDriver::strobe, false);
}

void StrobeFullRead (benchmark::State& state)
{
    tunerTick (state, TunerDriver::strobe, true);
}

// The reference: a copy of the whole ring, oldest first.
void RingCopy (benchmark::State& state)
{
    auto ring = std::make_unique<TunerRing>();
    Note note { static_cast<double> (state.range (0)), 0.0, {} };
    ring->write (note.next (TunerRing::size), TunerRing::size);
    std::vector<float> copy (TunerRing::size);
    for (auto _ : state)
    {
        ring->snapshot (copy.data());
        benchmark::ClobberMemory();
    }
}

void rates (benchmark::internal::Benchmark* b)
{
    b->Arg (44100)->Arg (48000)->Arg (96000)->Unit (benchmark::kMicrosecond);
}
} // namespace

BENCHMARK (RingCopy)->Apply (rates);
BENCHMARK (Needle)->Apply (rates);
BENCHMARK (StrobeTick)->Apply (rates);
BENCHMARK (StrobeFullRead)->Apply (rates);
