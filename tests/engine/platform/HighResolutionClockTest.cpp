#include "platform/HighResolutionClock.h"

#include <gtest/gtest.h>

#include <thread>

using wendmark::platform::HighResolutionClock;

namespace
{
std::uint64_t fakeTicks = 0;
std::uint64_t readFakeTicks() noexcept { return fakeTicks; }
} // namespace

TEST (HighResolutionClock, isMonotonicAndCountsRealTime)
{
    const auto start = HighResolutionClock::ticks();
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    const auto end = HighResolutionClock::ticks();

    EXPECT_GT (end, start);
    EXPECT_GE (HighResolutionClock::secondsBetween (start, end), 0.019);
}

TEST (HighResolutionClock, takesAnInjectedSourceForItsLifetime)
{
    const auto realRate = HighResolutionClock::ticksPerSecond();
    {
        HighResolutionClock::ScopedSource fake (&readFakeTicks, 1000);
        fakeTicks = 5000;
        EXPECT_EQ (HighResolutionClock::ticks(), 5000u);
        EXPECT_EQ (HighResolutionClock::ticksPerSecond(), 1000u);
        EXPECT_DOUBLE_EQ (HighResolutionClock::secondsBetween (5000, 7500), 2.5);
    }

    EXPECT_EQ (HighResolutionClock::ticksPerSecond(), realRate);
    EXPECT_NE (HighResolutionClock::ticks(), 5000u);
}
