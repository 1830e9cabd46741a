#pragma once

// What the editor benchmarks share: a home folder of their own for the processors they build,
// and the timing of one piece of message-thread work as ms and as a share of a 30 Hz frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace kestrune::bench
{
inline constexpr double frameMs = 1000.0 / 30.0;

// HOME and the XDG folders point into a fresh temporary folder for the object's life.
struct ScopedHome
{
    explicit ScopedHome (const std::string& name)
        : path (std::filesystem::temp_directory_path() / (name + "-" + std::to_string (::getpid())))
    {
        std::filesystem::create_directories (path);
        ::setenv ("HOME", path.c_str(), 1);
        ::setenv ("XDG_DATA_HOME", (path / "data").c_str(), 1);
        ::setenv ("XDG_CONFIG_HOME", (path / "config").c_str(), 1);
    }
    // A destructor must not throw: a file still being written at exit leaves the folder behind
    // rather than ending the run.
    ~ScopedHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    const std::filesystem::path path;
};

// Times one call of the work per iteration; returns the mean in milliseconds.
template <typename Work>
double meanMs (benchmark::State& state, Work&& work)
{
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
    return 1000.0 * seconds / static_cast<double> (state.iterations());
}

// Times one call of the work per iteration; reports the mean as "ms" and as "frame_share".
template <typename Work>
void timeFrameShare (benchmark::State& state, Work&& work)
{
    const double ms = meanMs (state, work);
    state.counters["ms"] = ms;
    state.counters["frame_share"] = ms / frameMs;
}
} // namespace kestrune::bench
