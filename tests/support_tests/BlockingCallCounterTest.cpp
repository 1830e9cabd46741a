#include "BlockingCallCounter.h"

#include <gtest/gtest.h>

#include <semaphore.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <shared_mutex>
#include <thread>

using kestrune::testing::ScopedBlockingCallCounter;

namespace
{
std::mutex mutex;
std::shared_mutex shared;
std::condition_variable condition;
} // namespace

TEST (BlockingCallCounter, seesLocksWaitsSleepsAndYieldsOnItsThread)
{
    if (! kestrune::testing::blockingCallCountingWorks())
        GTEST_SKIP() << "the sanitizers intercept these calls themselves";

    struct Case
    {
        const char* what;
        void (*call)();
        int atLeast;
    };
    const Case cases[] = {
        { "a mutex lock", [] { const std::lock_guard<std::mutex> guard (mutex); }, 1 },
        { "a shared lock", [] { const std::shared_lock<std::shared_mutex> guard (shared); }, 1 },
        { "an exclusive lock", [] { const std::unique_lock<std::shared_mutex> guard (shared); }, 1 },
        { "a timed condition wait (its lock and its wait)",
          [] {
              std::unique_lock<std::mutex> guard (mutex);
              condition.wait_for (guard, std::chrono::microseconds (10));
          },
          2 },
        { "a sleep", [] { std::this_thread::sleep_for (std::chrono::microseconds (10)); }, 1 },
        { "a yield", [] { std::this_thread::yield(); }, 1 },
        { "a semaphore wait",
          [] {
              sem_t semaphore;
              sem_init (&semaphore, 0, 1);
              sem_wait (&semaphore);
              sem_destroy (&semaphore);
          },
          1 },
    };
    for (const auto& c : cases)
    {
        ScopedBlockingCallCounter counter;
        c.call();
        EXPECT_GE (counter.count(), c.atLeast) << c.what;
    }
}

TEST (BlockingCallCounter, countsNothingForLockFreeWorkTrylocksOrOtherThreads)
{
    std::atomic<int> value { 0 };
    ScopedBlockingCallCounter counter;

    value.fetch_add (1);
    if (mutex.try_lock())
        mutex.unlock();
    std::thread other ([] {
        const std::lock_guard<std::mutex> guard (mutex);
        std::this_thread::yield();
    });
    const auto beforeJoin = counter.count();
    other.join();

    EXPECT_EQ (beforeJoin, 0);
    EXPECT_EQ (value.load(), 1);
}
