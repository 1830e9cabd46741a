#pragma once

#include <cstdint>

namespace kestrune::testing
{
// Counts the calls that can block the calling thread, made by that thread while it lives: mutex
// and read/write locks (pthread_mutex_lock, pthread_mutex_timedlock, pthread_rwlock_rdlock,
// pthread_rwlock_wrlock; std::mutex and the framework's critical sections end here),
// condition waits, semaphore waits, sleeps (nanosleep, clock_nanosleep, usleep, sleep) and
// yields (sched_yield, the spin of a spin lock). Trylocks do not count: they never wait. Wrap
// every audio-thread call of a test in one, beside the allocation counter:
//
//     ScopedBlockingCallCounter blocking;
//     stage.process (block);
//     EXPECT_EQ (blocking.count(), 0);
//
// Counters nest; each sees the calls made while it is alive on its thread. A test that uses it
// links kestrune_test_blocking_calls, which interposes those functions in its executable.
class ScopedBlockingCallCounter
{
public:
    ScopedBlockingCallCounter() noexcept;
    ~ScopedBlockingCallCounter();

    ScopedBlockingCallCounter (const ScopedBlockingCallCounter&) = delete;
    ScopedBlockingCallCounter& operator= (const ScopedBlockingCallCounter&) = delete;

    std::int64_t count() const noexcept;

private:
    std::int64_t startCount;
};

// True when the calls are observed in this build; false under the sanitizers, which intercept
// the same functions themselves (the count is then always 0).
bool blockingCallCountingWorks() noexcept;
} // namespace kestrune::testing
