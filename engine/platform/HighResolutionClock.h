#pragma once

#include <cstdint>

namespace wendmark::platform
{
// A monotonic high-resolution tick counter with its ticks per second: the CPU figure of the load
// report and the stage timings read it on the audio thread. Tests may put a source of their own
// in its place for the life of a ScopedSource.
class HighResolutionClock
{
public:
    using TickFunction = std::uint64_t (*)() noexcept;

    // any thread; wait-free, no system call beyond the clock read
    static std::uint64_t ticks() noexcept;
    static std::uint64_t ticksPerSecond() noexcept;

    // Seconds from one tick reading to a later one.
    static double secondsBetween (std::uint64_t earlier, std::uint64_t later) noexcept;

    // Replaces the tick source while it lives (tests). Not nestable across threads: install it
    // before the threads that read the clock start.
    class ScopedSource
    {
    public:
        ScopedSource (TickFunction source, std::uint64_t ticksPerSecond) noexcept;
        ~ScopedSource();
        ScopedSource (const ScopedSource&) = delete;
        ScopedSource& operator= (const ScopedSource&) = delete;

    private:
        TickFunction previousSource;
        std::uint64_t previousRate;
    };
};
} // namespace wendmark::platform
