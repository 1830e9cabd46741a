// The walker scene's CPU work per frame on the GL thread (one core): the drive's advance (the
// locomotion with its obstacle steering and, on attacks, the spark search) and the gathering of
// the instance windows that the renderer uploads. The aim: at most 0.5 ms on a typical frame and
// 2 ms on the worst (an attack with sparks and all three windows gathered again), 12 % of a 60 Hz
// frame. The world's build is reported; it runs once, when the scene first starts.
//
// Counters: ms (mean wall time per frame); median_ms, p999_ms and worst_ms of a walk in the
// thread's CPU time (time the loaded machine gives other programs does not count); frame_share
// (of 16.7 ms); vs_gather, the frame against gathering all three windows once in the same run. The
// allocation case walks 600 frames with attacks after a warm-up and fails when any allocates.
#include "editions/d/walker/InstanceWindows.h"
#include "editions/d/walker/WalkerDrive.h"

#include "../support/SceneFrameClock.h"

#if KESTRUNE_COUNT_ALLOCATIONS
#include "AllocationCounter.h"
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace
{
using kestruneamp::cindral::InstanceWindows;
using kestruneamp::cindral::WalkerDrive;
using kestruneamp::cindral::WalkerWorld;
using Clock = std::chrono::steady_clock;
using kestrune::bench::msSince;
using kestrune::bench::threadCpuMs;

constexpr double frameSeconds = kestrune::bench::sceneFrameSeconds;
constexpr double frameBudgetMs = kestrune::bench::sceneFrameMs;

// A walker crossing the forest in its fastest gear, hearing a bass note struck every 1.6 s.
struct Walk
{
    WalkerDrive drive { 3 };
    InstanceWindows windows;
    int frame = 0;

    Walk()
    {
        drive.setGear (3);
        drive.setListening (true);
        drive.advance (0.0);
        gather();
    }

    void gather()
    {
        for (int layer = 0; layer < 3; ++layer)
            windows.refresh (drive.scene(), layer);
    }

    void step()
    {
        drive.hear (frame % 96 < 3 ? 0.6f : 0.004f, 1.0f);
        drive.advance (frameSeconds);
        gather();
        ++frame;
    }
};

double gatherAllMs (Walk& walk)
{
    const auto start = Clock::now();
    walk.windows.invalidate();
    walk.gather();
    return msSince (start);
}

void build (benchmark::State& state)
{
    double ms = 0.0;
    for (auto _ : state)
    {
        WalkerWorld world;
        const auto start = Clock::now();
        world.build();
        ms += msSince (start);
        benchmark::DoNotOptimize (world.groundLevels.back().data());
    }
    state.counters["ms"] = ms / static_cast<double> (state.iterations());
}

void walkingFrame (benchmark::State& state)
{
    Walk walk;
    for (int i = 0; i < 120; ++i)
        walk.step();
    std::vector<double> frames;
    frames.reserve (1 << 16);
    double gatherMs = 0.0;
    int gathers = 0;
    double wallMs = 0.0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        const double cpuStart = threadCpuMs();
        walk.step();
        frames.push_back (threadCpuMs() - cpuStart);
        wallMs += msSince (start);
        if (walk.frame % 600 == 0)
        {
            state.PauseTiming();
            gatherMs += gatherAllMs (walk);
            ++gathers;
            state.ResumeTiming();
        }
    }
    if (gathers == 0)
    {
        gatherMs = gatherAllMs (walk);
        gathers = 1;
    }
    const double mean = kestrune::bench::reportFrames (state, std::move (frames), wallMs);
    state.counters["vs_gather"] = mean / (gatherMs / gathers);
}

// The worst frame: an attack with its spark search and all three windows gathered again.
void attackFrame (benchmark::State& state)
{
    Walk walk;
    for (int i = 0; i < 120; ++i)
        walk.step();
    auto& world = walk.drive.scene();
    double ms = 0.0, gatherMs = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        world.levelFollower = 0.0;
        world.lastHit = -10.0;
        walk.windows.invalidate();
        state.ResumeTiming();
        const auto start = Clock::now();
        walk.drive.hear (0.9f, 1.0f);
        walk.drive.advance (frameSeconds);
        walk.gather();
        ms += msSince (start);
        state.PauseTiming();
        gatherMs += gatherAllMs (walk);
        state.ResumeTiming();
    }
    const auto n = static_cast<double> (state.iterations());
    state.counters["ms"] = ms / n;
    state.counters["frame_share"] = ms / n / frameBudgetMs;
    state.counters["vs_gather"] = ms / gatherMs;
}

void allocationsOver600Frames (benchmark::State& state)
{
#if KESTRUNE_COUNT_ALLOCATIONS
    Walk walk;
    for (int i = 0; i < 120; ++i)
        walk.step();
    std::int64_t allocations = 0;
    for (auto _ : state)
    {
        kestrune::testing::ScopedAllocationCounter counter;
        for (int i = 0; i < 600; ++i)
            walk.step();
        allocations += counter.count();
    }
    state.counters["allocations"] = static_cast<double> (allocations);
    if (allocations != 0 && kestrune::testing::allocationCountingWorks())
        state.SkipWithError ("the walker allocated while walking");
#else
    state.SkipWithError ("allocation counting needs the tests' support library");
    for (auto _ : state)
    {
    }
#endif
}
} // namespace

BENCHMARK (build)->Unit (benchmark::kMillisecond);
BENCHMARK (walkingFrame)->Unit (benchmark::kMicrosecond);
BENCHMARK (attackFrame)->Unit (benchmark::kMicrosecond);
BENCHMARK (allocationsOver600Frames)->Unit (benchmark::kMillisecond)->Iterations (1);
