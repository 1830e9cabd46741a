// Edition B's world on the GL thread (one core). The generation runs once, when the scene first
// starts; it is reported whole and phase by phase. The nearest loop point (used when the generation
// places things and when the rover is moved) races a dense brute-force search over the loop. The
// drive's step runs every frame; the aim is at most 0.2 ms a frame (1.2 % of a 60 Hz frame), a hit
// included.
//
// Counters: ms (mean wall time); median_ms, p999_ms and worst_ms of a drive in the thread's CPU
// time (time the loaded machine gives other programs does not count); frame_share (of 16.7 ms);
// vs_sky, the frame against one evaluation of the sky in the same run; vs_brute, the search against
// the brute force. The allocation cases drive 600 frames with hits after a warm-up (the step alone,
// and the step with the scene frame) and fail when any allocates.
//
// The scene frame is built every frame after the step: together they aim at 1 ms typical and 2 ms on
// the worst frame (the camera entering another 70 m cell with both memos emptied), 12 % of a 60 Hz
// frame; vs_step is the pair against the step alone in the same run. The meshes are built once per
// GL context and reported in ms.
#include "editions/b/world/QuorDrive.h"
#include "editions/b/world/QuorMeshes.h"
#include "editions/b/world/QuorScene.h"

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
using kestruneamp::quor::Art;
using kestruneamp::quor::QuorDrive;
using kestruneamp::quor::QuorWorld;
using Clock = std::chrono::steady_clock;
using kestrune::bench::msSince;
using kestrune::bench::threadCpuMs;

constexpr double frameSeconds = kestrune::bench::sceneFrameSeconds;
constexpr double frameBudgetMs = kestrune::bench::sceneFrameMs;

void generate (benchmark::State& state)
{
    kestruneamp::quor::loopArcTable();
    using Phase = void (QuorWorld::*)();
    const std::pair<const char*, Phase> phases[] = {
        { "base_ms", &QuorWorld::makeBaseMap },
        { "detail_ms", &QuorWorld::makeDetailMap },
        { "noise_ms", &QuorWorld::makeNoiseMap },
        { "cells_ms", &QuorWorld::makeCellsMap },
        { "profile_ms", &QuorWorld::makeRoadProfile },
        { "paterae_ms", &QuorWorld::makePaterae },
        { "skylight_ms", [] { return static_cast<Phase> (nullptr); }() },
        { "road_ms", &QuorWorld::makeRoadMap },
        { "plumes_ms", &QuorWorld::makePlumes },
        { "fountains_ms", &QuorWorld::makeFountains },
        { "flows_ms", &QuorWorld::makeFlowsAndFeatureMap },
        { "sites_ms", &QuorWorld::makeHardwareSites },
        { "bases_ms", &QuorWorld::makeBases },
        { "history_ms", &QuorWorld::makeActivityHistory },
        { "reset_ms", &QuorWorld::resetRunningState },
    };
    std::vector<double> phaseMs (std::size (phases), 0.0);
    double total = 0.0, whole = 0.0;
    for (auto _ : state)
    {
        QuorWorld world;
        for (std::size_t i = 0; i < std::size (phases); ++i)
        {
            const auto start = Clock::now();
            if (phases[i].second == nullptr)
                world.placeSkylight();
            else
                (world.*phases[i].second)();
            const double ms = msSince (start);
            phaseMs[i] += ms;
            total += ms;
        }
        QuorWorld fresh;
        const auto start = Clock::now();
        fresh.generate();
        whole += msSince (start);
        benchmark::DoNotOptimize (fresh.featureMap.data());
    }
    const auto n = static_cast<double> (state.iterations());
    state.counters["ms"] = whole / n;
    state.counters["phases_ms"] = total / n;
    for (std::size_t i = 0; i < std::size (phases); ++i)
        state.counters[phases[i].first] = phaseMs[i] / n;
}

void nearestLoopPoint (benchmark::State& state)
{
    const double length = kestruneamp::quor::loopLength();
    const auto brute = [length] (double x, double z) {
        double best = 1e18;
        for (double a = 0.0; a < length; a += 0.05)
        {
            const auto p = kestruneamp::quor::loopPointAtAngle (kestruneamp::quor::loopAngleAt (a));
            best = std::min (best, (p.x - x) * (p.x - x) + (p.z - z) * (p.z - z));
        }
        return std::sqrt (best);
    };
    double ms = 0.0, bruteMs = 0.0, worstGap = 0.0;
    int i = 0;
    for (auto _ : state)
    {
        const double x = 23400.0 + 97.0 * (i % 23), z = 23600.0 + 89.0 * (i % 19);
        ++i;
        const auto start = Clock::now();
        const auto near = kestruneamp::quor::nearestLoopPoint (x, z);
        ms += msSince (start);
        state.PauseTiming();
        const auto bruteStart = Clock::now();
        const double best = brute (x, z);
        bruteMs += msSince (bruteStart);
        worstGap = std::max (worstGap, near.distance - best);
        state.ResumeTiming();
    }
    const auto n = static_cast<double> (state.iterations());
    state.counters["ms"] = ms / n;
    state.counters["vs_brute"] = ms / bruteMs;
    state.counters["worst_gap_m"] = worstGap;
}

// A rover in the fast gear hearing a bass note struck every 1.6 s, with the light on.
struct Ride
{
    QuorDrive drive { Art {} };
    int frame = 0;

    Ride()
    {
        drive.setGear (2);
        drive.setListening (true);
        drive.setDriveKnob (0.8);
        drive.setBlendKnob (0.4);
        for (int i = 0; i < 240; ++i)
            step();
    }

    void step()
    {
        drive.hear (frame % 96 < 2 ? 0.7f : 0.003f, 1.0f);
        drive.advance (frameSeconds);
        ++frame;
    }
};

double skyMs()
{
    const auto start = Clock::now();
    double sum = 0.0;
    for (int i = 0; i < 1000; ++i)
        sum += kestruneamp::quor::skyState (0.001 * i, 1.0 - 0.001 * i).separation;
    benchmark::DoNotOptimize (sum);
    return msSince (start) / 1000.0;
}

// Times one frame an iteration (after `prepare`, which is not timed) and reports the frames;
// returns their mean wall time.
template <typename Frame, typename Prepare>
double timeFrames (benchmark::State& state, Frame frame, Prepare prepare)
{
    std::vector<double> frames;
    frames.reserve (1 << 16);
    double wallMs = 0.0;
    for (auto _ : state)
    {
        prepare();
        const auto start = Clock::now();
        const double cpuStart = threadCpuMs();
        frame();
        frames.push_back (threadCpuMs() - cpuStart);
        wallMs += msSince (start);
    }
    return kestrune::bench::reportFrames (state, std::move (frames), wallMs);
}

void drivingFrame (benchmark::State& state)
{
    Ride ride;
    const double mean = timeFrames (
        state, [&ride] { ride.step(); }, [] {});
    state.counters["vs_sky"] = mean / skyMs();
}

// The worst frame: a hit that throws bursts, at the longest frame time the windscreen hands over.
void hitFrame (benchmark::State& state)
{
    Ride ride;
    double ms = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ride.drive.setListening (false);
        ride.drive.setListening (true);
        ride.drive.advance (0.2 / 4.0);
        state.ResumeTiming();
        const auto start = Clock::now();
        ride.drive.hear (1.0f, 1.0f);
        ride.drive.advance (0.05);
        ms += msSince (start);
    }
    const auto n = static_cast<double> (state.iterations());
    state.counters["ms"] = ms / n;
    state.counters["frame_share"] = ms / n / frameBudgetMs;
    state.counters["vs_sky"] = ms / n / skyMs();
}

// The step and the frame the renderer takes from it, at 9.5 m/s.
struct FramedRide : Ride
{
    kestruneamp::quor::SceneFrame frame;

    void stepAndFrame()
    {
        step();
        kestruneamp::quor::buildSceneFrame (frame, drive.scene());
    }
};

// The step alone, in mean wall time like the frames it is compared with.
double stepMs (Ride& ride)
{
    const auto start = Clock::now();
    for (int i = 0; i < 1000; ++i)
        ride.step();
    return msSince (start) / 1000.0;
}

void sceneFrame (benchmark::State& state)
{
    FramedRide ride;
    for (int i = 0; i < 60; ++i)
        ride.stepAndFrame();
    const double mean = timeFrames (
        state, [&ride] { ride.stepAndFrame(); }, [] {});
    state.counters["vs_step"] = mean / stepMs (ride);
}

// The worst frame: the camera crosses into another 70 m cell with both memos emptied, so every
// hardware cell of the 40 × 40 and every rock cell in view is decided anew.
void coldCellChange (benchmark::State& state)
{
    FramedRide ride;
    for (int i = 0; i < 60; ++i)
        ride.stepAndFrame();
    timeFrames (
        state, [&ride] { ride.stepAndFrame(); },
        [&state, &ride] {
            state.PauseTiming();
            QuorWorld& world = ride.drive.scene();
            world.hardwareMemo.clear();
            world.rockMemo.clear();
            world.hardwareCellKey.reset();
            state.ResumeTiming();
        });
}

void meshes (benchmark::State& state)
{
    double hardwareMs = 0.0, rockMs = 0.0;
    std::size_t vertices = 0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        const auto models = kestruneamp::quor::hardwareMeshes();
        hardwareMs += msSince (start);
        start = Clock::now();
        std::vector<float> fine, coarse;
        kestruneamp::quor::buildRockMesh (fine, true);
        kestruneamp::quor::buildRockMesh (coarse, false);
        rockMs += msSince (start);
        vertices = 0;
        for (const auto& m : models)
            vertices += m.size() / kestruneamp::quor::hardwareVertexSize;
        benchmark::DoNotOptimize (fine.data());
    }
    const auto n = static_cast<double> (state.iterations());
    state.counters["hardware_ms"] = hardwareMs / n;
    state.counters["rocks_ms"] = rockMs / n;
    state.counters["hardware_vertices"] = static_cast<double> (vertices);
}

template <typename Ridden>
void countAllocations (benchmark::State& state, void (Ridden::*frame)())
{
#if KESTRUNE_COUNT_ALLOCATIONS
    Ridden ride;
    for (int i = 0; i < 60; ++i)
        (ride.*frame)();
    std::int64_t allocations = 0;
    int hits = 0;
    for (auto _ : state)
    {
        const int before = ride.drive.scene().hitCount;
        kestrune::testing::ScopedAllocationCounter counter;
        for (int i = 0; i < 600; ++i)
            (ride.*frame)();
        allocations += counter.count();
        hits += ride.drive.scene().hitCount - before;
    }
    state.counters["allocations"] = static_cast<double> (allocations);
    state.counters["hits"] = hits;
    if (hits == 0)
        state.SkipWithError ("the ride heard no hit");
    else if (allocations != 0 && kestrune::testing::allocationCountingWorks())
        state.SkipWithError ("a frame allocated while driving");
#else
    (void) frame;
    state.SkipWithError ("allocation counting needs the tests' support library");
    for (auto _ : state)
    {
    }
#endif
}

void allocationsOver600Frames (benchmark::State& state)
{
    countAllocations (state, &Ride::step);
}

void allocationsOver600SceneFrames (benchmark::State& state)
{
    countAllocations (state, &FramedRide::stepAndFrame);
}
} // namespace

BENCHMARK (generate)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (nearestLoopPoint)->Unit (benchmark::kMicrosecond);
BENCHMARK (drivingFrame)->Unit (benchmark::kMicrosecond);
BENCHMARK (hitFrame)->Unit (benchmark::kMicrosecond);
BENCHMARK (allocationsOver600Frames)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (sceneFrame)->Unit (benchmark::kMicrosecond);
BENCHMARK (coldCellChange)->Unit (benchmark::kMicrosecond)->Iterations (200);
BENCHMARK (meshes)->Unit (benchmark::kMillisecond);
BENCHMARK (allocationsOver600SceneFrames)->Unit (benchmark::kMillisecond)->Iterations (1);
