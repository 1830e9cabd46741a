#pragma once

// What the scene benchmarks share: a frame of a scene at 60 Hz, wall time since a start, the calling
// thread's own CPU time (a frame's work without the time a loaded machine gave others), and the
// report of a run of frames (mean wall time, median, 99.9th percentile and worst in the thread's
// CPU time, and the share of a 60 Hz frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace kestrune::bench
{
inline constexpr double sceneFrameSeconds = 1.0 / 60.0;
inline constexpr double sceneFrameMs = 1000.0 / 60.0;

inline double msSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

inline double threadCpuMs()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) * 1000.0 + static_cast<double> (now.tv_nsec) * 1e-6;
}

// Reports ms, median_ms, p999_ms, worst_ms and frame_share; returns the mean wall time.
inline double reportFrames (benchmark::State& state, std::vector<double> cpuFrames, double wallMs)
{
    const double mean = wallMs / static_cast<double> (cpuFrames.size());
    std::sort (cpuFrames.begin(), cpuFrames.end());
    state.counters["ms"] = mean;
    state.counters["median_ms"] = cpuFrames[cpuFrames.size() / 2];
    state.counters["p999_ms"] = cpuFrames[cpuFrames.size() * 999 / 1000];
    state.counters["worst_ms"] = cpuFrames.back();
    state.counters["frame_share"] = mean / sceneFrameMs;
    return mean;
}
} // namespace kestrune::bench
