#pragma once

// The clocks of the scene benchmarks: a frame of a scene at 60 Hz, wall time since a start, and
// the calling thread's own CPU time (a frame's work without the time a loaded machine gave others).
#include <chrono>
#include <ctime>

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
} // namespace kestrune::bench
