#include "HighResolutionClock.h"

#include <atomic>
#include <ctime>

namespace wendmark::platform
{
namespace
{
constexpr std::uint64_t nanosecondsPerSecond = 1000000000u;

std::uint64_t monotonicNanoseconds() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t> (now.tv_sec) * nanosecondsPerSecond + static_cast<std::uint64_t> (now.tv_nsec);
}

std::atomic<HighResolutionClock::TickFunction> source { &monotonicNanoseconds }; // any thread (atomic)
std::atomic<std::uint64_t> rate { nanosecondsPerSecond };                        // any thread (atomic)
} // namespace

std::uint64_t HighResolutionClock::ticks() noexcept
{
    return source.load (std::memory_order_acquire)();
}

std::uint64_t HighResolutionClock::ticksPerSecond() noexcept
{
    return rate.load (std::memory_order_acquire);
}

double HighResolutionClock::secondsBetween (std::uint64_t earlier, std::uint64_t later) noexcept
{
    return static_cast<double> (later - earlier) / static_cast<double> (ticksPerSecond());
}

HighResolutionClock::ScopedSource::ScopedSource (TickFunction newSource, std::uint64_t ticksPerSecond) noexcept
    : previousSource (source.load()), previousRate (rate.load())
{
    rate.store (ticksPerSecond > 0 ? ticksPerSecond : 1, std::memory_order_release);
    source.store (newSource, std::memory_order_release);
}

HighResolutionClock::ScopedSource::~ScopedSource()
{
    source.store (previousSource, std::memory_order_release);
    rate.store (previousRate, std::memory_order_release);
}
} // namespace wendmark::platform
