// Rendering one microphone of a drawn cabinet with the physical model, as the synthesis job does:
// the factory recipes' 1x15, 4x10 and 8x10 boxes (and the 8x10 once more in a room, which the
// recipes do not use yet but a description may) at the live preview's 8192-point and the final
// result's 16384-point transform, with 1, 2 and 4 bin tasks. The reference in the same run is the
// same render with one task. Run it pinned to two cores as the targets are stated:
//
//   taskset -c 0,1 bench_cabinet_model
//
//   ms_per_render        wall time of one render
//   ratio_to_one_task    that time over the same render with one task
#include "cabir/synth/CabParameters.h"
#include "cabir/synth/RecipeTables.h"
#include "cabir/synth/Render.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace
{
using cabir::synth::Cab;

constexpr std::array<const char*, 4> boxes { "1x15-classic", "4x10-classic", "8x10-classic", "8x10-classic" };

Cab record (std::size_t box)
{
    cabir::synth::Pair pair;
    pair.x = 0.3;
    pair.distance = 0.05;
    pair.horn = true;
    pair.model = "re20";
    Cab cab = cabir::synth::makeCab (cabir::synth::recipeTables().bass, boxes[box], pair);
    if (cab.driverXy.empty())
        throw std::runtime_error (std::string ("no such box: ") + boxes[box]);
    if (box == 3)
    {
        // A small rehearsal room.
        cab.roomWidthM = 4.0;
        cab.roomLengthM = 5.0;
        cab.roomHeightM = 2.8;
        cab.roomAbsorptionHigh = 0.5;
    }
    return cab;
}

std::map<std::pair<std::int64_t, std::int64_t>, double> oneTaskMs;

void Render (benchmark::State& state)
{
    const auto box = static_cast<std::size_t> (state.range (0));
    const auto n = static_cast<std::uint32_t> (state.range (1));
    const auto tasks = static_cast<std::int32_t> (state.range (2));
    const Cab cab = record (box);
    state.SetLabel (std::string (boxes[box]) + (box == 3 ? " in a room" : ""));

    double total = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto out = cabir::synth::render (cab, n, cabir::synth::RenderOptions { tasks, false });
        total += std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (out.data());
    }

    const double ms = total / static_cast<double> (state.iterations());
    state.counters["ms_per_render"] = ms;
    const auto key = std::make_pair (state.range (0), state.range (1));
    if (tasks == 1)
        oneTaskMs[key] = ms;
    else if (oneTaskMs.count (key) != 0)
        state.counters["ratio_to_one_task"] = ms / oneTaskMs[key];
}
} // namespace

BENCHMARK (Render)->ArgsProduct ({ { 0, 1, 2, 3 }, { 8192, 16384 }, { 1, 2, 4 } })->Unit (benchmark::kMillisecond)->UseRealTime();
