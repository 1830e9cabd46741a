#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

using kestrune::testing::ScopedAllocationCounter;

namespace
{
// Keeps the compiler from eliding an allocation whose result is otherwise unused.
void* volatile sink = nullptr;
} // namespace

TEST (AllocationCounter, seesEveryKindOfHeapAllocationOnItsThread)
{
    if (! kestrune::testing::allocationCountingWorks())
        GTEST_SKIP() << "this build observes only some allocations";

    ScopedAllocationCounter counter;
    auto object = std::make_unique<int> (3);
    std::vector<float> grown;
    grown.resize (1000);
    void* raw = std::malloc (64);
    sink = raw;
    void* aligned = std::aligned_alloc (64, 128);
    sink = aligned;
    sink = object.get();
    sink = grown.data();
    std::free (raw);
    std::free (aligned);

    EXPECT_GE (counter.count(), 4);
    EXPECT_GE (counter.bytes(), static_cast<std::int64_t> (sizeof (int) + 1000 * sizeof (float) + 64 + 128));
}

TEST (AllocationCounter, countsNothingForWorkWithoutAllocationOrOnOtherThreads)
{
    std::vector<float> buffer (512, 1.0f);
    ScopedAllocationCounter counter;

    float sum = 0.0f;
    for (auto x : buffer)
        sum += x;

    std::thread ([] { std::vector<int> elsewhere (100); }).join();

    EXPECT_EQ (sum, 512.0f);
    // Starting a thread allocates its control block on this thread; nothing else may count.
    EXPECT_LE (counter.count(), 2);

    ScopedAllocationCounter quiet;
    sum += buffer[3];
    EXPECT_EQ (quiet.count(), 0);
}
