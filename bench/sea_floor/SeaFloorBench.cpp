// Edition C's sea floor: its CPU work per frame on the GL thread (one core): the travel's advance,
// the eight kinds' cell lists, the floor's draw lists, the jellies moved and packed and the
// visitor's sprite and lamps, with the craft cruising in gear 3 through a 320 x 180 view. The aim:
// at most 1 ms on a typical frame and 2 ms on a frame where a window moves, that is 12 % of a 60 Hz
// frame. The world's generation is reported; it runs once, when the scene first starts.
//
// Counters: ms (mean wall time a frame); median_ms, p999_ms and worst_ms in the thread's CPU time
// (time the loaded machine gives other programs does not count); shift_median_ms, shift_p999_ms
// and shift_worst_ms over the frames in which a cell window moved; frame_share (of 16.7 ms);
// vs_rescan, a frame's cell lists against evaluating all eight windows afresh at the same place in
// the same run. The allocation case runs 600 frames after a warm-up and fails when any allocates.
#include "editions/c/scene/FathomelGl.h"
#include "editions/c/scene/FathomelTravel.h"

#include "../support/SceneFrameClock.h"

#if KESTRUNE_COUNT_ALLOCATIONS
#include "AllocationCounter.h"
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
using kestruneamp::fathomel::FathomelGl;
using kestruneamp::fathomel::FathomelTravel;
using kestruneamp::fathomel::FathomelWorld;
using kestruneamp::fathomel::placedKindCount;
using Clock = std::chrono::steady_clock;

using kestrune::bench::msSince;
using kestrune::bench::threadCpuMs;
constexpr double frameSeconds = kestrune::bench::sceneFrameSeconds;

// The craft cruising in its fastest gear, steering now and then, hearing a bass note every 1.6 s,
// with a visitor of eight headings and three lamps a heading swimming by.
struct Cruise
{
    FathomelWorld world;
    FathomelTravel travel { world };
    FathomelGl gl { world };
    int frame = 0;
    int glows = 0;

    Cruise()
    {
        gl.sprites = kestruneamp::fathomel::parseSpriteSheet (
            "# cells 512 x 288 px, 96 px per metre, atlas 4 x 2\n"
            "cell\nlamp a 100 100 1 0 1\nlamp b 300 120 0 1 0.5\nlamp c 400 200 -1 0 0.8\ncell\nlamp a 100 100 1 0 1\nlamp b 300 120 0 1 0.5\n"
            "cell\nlamp a 100 100 1 0 1\ncell\nlamp a 100 100 1 0 1\ncell\nlamp a 100 100 1 0 1\ncell\nlamp a 100 100 1 0 1\n"
            "cell\nlamp a 100 100 1 0 1\ncell\nlamp a 100 100 1 0 1\n");
        travel.setGear (3);
        travel.setListening (true);
        travel.nextVisitorTime = 5.0;
        travel.advance (0.0);
        gl.measureFloor();
        step();
    }

    void listCells()
    {
        for (int kind = 0; kind < placedKindCount; ++kind)
            gl.listCells (kind);
    }

    void step()
    {
        travel.steer (frame % 900 < 200 ? 0.6f : 0.0f);
        travel.hear (frame % 96 < 3 ? 0.6f : 0.004f, 1.0f);
        travel.advance (frameSeconds);
        gl.frameView (320, 180);
        listCells();
        gl.buildFloorLists();
        gl.moveJellies();
        const auto sprite = gl.visitorSprite (true);
        if (sprite.shown)
        {
            std::array<FathomelGl::Glow, 2> out;
            for (const int cell : { sprite.cell0, sprite.cell1 })
                for (const auto& lamp : gl.sprites.cells[static_cast<std::size_t> (cell)])
                    glows += gl.lampGlows (sprite, lamp, 0.5, out);
        }
        ++frame;
    }

    // The windows' origins: a frame that changes them is a shift.
    std::array<int, 2 * placedKindCount> origins() const
    {
        std::array<int, 2 * placedKindCount> out {};
        for (std::size_t k = 0; k < gl.cellWindows.size(); ++k)
        {
            out[2 * k] = gl.cellWindows[k].i0;
            out[2 * k + 1] = gl.cellWindows[k].j0;
        }
        return out;
    }
};

// Lists all eight kinds with every window evaluated afresh, as if the camera had jumped.
double rescanMs (Cruise& cruise)
{
    for (auto& window : cruise.gl.cellWindows)
        window.kind = -1;
    const double start = threadCpuMs();
    cruise.listCells();
    return threadCpuMs() - start;
}

void generate (benchmark::State& state)
{
    double ms = 0.0;
    for (auto _ : state)
    {
        FathomelWorld world;
        const auto start = Clock::now();
        world.generate();
        ms += msSince (start);
        benchmark::DoNotOptimize (world.jellies.data());
    }
    state.counters["ms"] = ms / static_cast<double> (state.iterations());
}

double percentile (std::vector<double>& v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort (v.begin(), v.end());
    return v[std::min (v.size() - 1, static_cast<std::size_t> (p * static_cast<double> (v.size())))];
}

void cruisingFrame (benchmark::State& state)
{
    Cruise cruise;
    for (int i = 0; i < 120; ++i)
        cruise.step();
    std::vector<double> frames, shifts;
    frames.reserve (1 << 16);
    shifts.reserve (1 << 16);
    double wallMs = 0.0, listMs = 0.0, rescan = 0.0;
    int rescans = 0;
    for (auto _ : state)
    {
        const auto before = cruise.origins();
        const auto start = Clock::now();
        const double cpuStart = threadCpuMs();
        cruise.step();
        const double cpu = threadCpuMs() - cpuStart;
        wallMs += msSince (start);
        frames.push_back (cpu);
        if (cruise.origins() != before)
            shifts.push_back (cpu);
        if (cruise.frame % 600 == 0)
        {
            state.PauseTiming();
            const double listStart = threadCpuMs();
            cruise.listCells();
            listMs += threadCpuMs() - listStart;
            rescan += rescanMs (cruise);
            ++rescans;
            state.ResumeTiming();
        }
    }
    if (rescans == 0)
    {
        const double listStart = threadCpuMs();
        cruise.listCells();
        listMs += threadCpuMs() - listStart;
        rescan += rescanMs (cruise);
        rescans = 1;
    }
    kestrune::bench::reportFrames (state, std::move (frames), wallMs);
    state.counters["shift_median_ms"] = percentile (shifts, 0.5);
    state.counters["shift_p999_ms"] = percentile (shifts, 0.999);
    state.counters["shift_worst_ms"] = shifts.empty() ? 0.0 : shifts.back();
    state.counters["shift_frames"] = static_cast<double> (shifts.size());
    state.counters["vs_rescan"] = (listMs / rescans) / (rescan / rescans);
    state.counters["glows"] = cruise.glows;
}

// The window path when the camera jumps 14 m: every window takes at least one new row (the
// spires' one, the polyps' twenty), against the eight windows evaluated afresh there.
void everyWindowShifts (benchmark::State& state)
{
    Cruise cruise;
    double shiftMs = 0.0, rescan = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        cruise.world.z -= 14.0; // at least one cell of every kind
        state.ResumeTiming();
        const double start = threadCpuMs();
        cruise.listCells();
        shiftMs += threadCpuMs() - start;
        state.PauseTiming();
        rescan += rescanMs (cruise);
        state.ResumeTiming();
    }
    const auto n = static_cast<double> (state.iterations());
    state.counters["ms"] = shiftMs / n;
    state.counters["rescan_ms"] = rescan / n;
    state.counters["vs_rescan"] = shiftMs / rescan;
}

void allocationsOver600Frames (benchmark::State& state)
{
#if KESTRUNE_COUNT_ALLOCATIONS
    Cruise cruise;
    for (int i = 0; i < 120; ++i)
        cruise.step();
    std::int64_t allocations = 0;
    for (auto _ : state)
    {
        kestrune::testing::ScopedAllocationCounter counter;
        for (int i = 0; i < 600; ++i)
            cruise.step();
        allocations += counter.count();
    }
    state.counters["allocations"] = static_cast<double> (allocations);
    state.counters["glows"] = cruise.glows;
    if (allocations != 0 && kestrune::testing::allocationCountingWorks())
        state.SkipWithError ("the sea floor allocated while cruising");
#else
    state.SkipWithError ("allocation counting needs the tests' support library");
    for (auto _ : state)
    {
    }
#endif
}
} // namespace

BENCHMARK (generate)->Unit (benchmark::kMillisecond);
BENCHMARK (cruisingFrame)->Unit (benchmark::kMicrosecond);
BENCHMARK (everyWindowShifts)->Unit (benchmark::kMicrosecond);
BENCHMARK (allocationsOver600Frames)->Unit (benchmark::kMillisecond)->Iterations (1);
