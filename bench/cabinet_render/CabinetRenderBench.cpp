// The whole cabinet render of a drawn cabinet as a synthesis job runs it: a final 8x10 and a live
// 4x10, each with two microphones and the output EQ on. Cold renders start from an empty cache,
// so both microphones run the model (the second on its own thread); the reference in the same run
// is the cached render of the same description, which runs no model and leaves only the mixing,
// the EQ and the WAV image. Run it pinned to two cores as the targets are stated:
//
//   taskset -c 0,1 bench_cabinet_render
//
//   ms_per_render        wall time of one render
//   cached_share         the cached render's time over the cold render's
#include "cabir/synth/PairRenderer.h"
#include "cabir/synth/RecipeTables.h"
#include "cabir/synth/RenderCabinet.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <map>
#include <string>

namespace
{
struct Job
{
    const char* box;
    bool live;
};

constexpr std::array<Job, 2> jobs { Job { "8x10-classic", false }, Job { "4x10-classic", true } };

cabir::State description (const Job& job)
{
    cabir::State state;
    state.box = job.box;
    state.micA = { true, "md421", 0.3, 0.0, 0.05, 0.0 };
    state.micB = { true, "u87", -0.4, 0.2, 0.3, 10.0 };
    state.blend = 0.4;
    state.shift = 0.05;
    state.eq.on = true;
    state.eq.high_pass = 40.0;
    state.eq.low_pass = 9000.0;
    state.eq.bells[1].db = -3.0;
    return state;
}

std::map<std::int64_t, double> coldMs;

void RenderCab (benchmark::State& state)
{
    const auto& job = jobs[static_cast<std::size_t> (state.range (0))];
    const bool cold = state.range (1) != 0;
    const auto cabinet = description (job);
    state.SetLabel (std::string (job.box) + (job.live ? " live" : " final") + (cold ? " cold" : " cached"));
    cabir::synth::recipeTables(); // parsed once per process, not per render

    cabir::synth::PairRenderer warm;
    cabir::synth::renderCabinet (warm, cabinet, job.live);
    double total = 0.0;
    for (auto _ : state)
    {
        cabir::synth::PairRenderer fresh;
        auto& cache = cold ? fresh : warm;
        const auto start = std::chrono::steady_clock::now();
        auto result = cabir::synth::renderCabinet (cache, cabinet, job.live);
        total += std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (result.wav.get());
    }

    const double ms = total / static_cast<double> (state.iterations());
    state.counters["ms_per_render"] = ms;
    if (cold)
        coldMs[state.range (0)] = ms;
    else if (coldMs.count (state.range (0)) != 0)
        state.counters["cached_share"] = ms / coldMs[state.range (0)];
}
} // namespace

BENCHMARK (RenderCab)->ArgsProduct ({ { 0, 1 }, { 1, 0 } })->Unit (benchmark::kMillisecond)->UseRealTime();
