#pragma once

#include <cstdint>

namespace kestrune::testing
{
// Counts the heap allocations (malloc, calloc, realloc, aligned forms and every operator new)
// made by the calling thread while it lives. Wrap every audio-thread call of a test in one to
// prove that it does not allocate:
//
//     ScopedAllocationCounter counter;
//     stage.process (block);
//     EXPECT_EQ (counter.count(), 0);
//
// Counters nest; each sees the allocations made while it is alive on its thread. bytes() adds up
// the sizes asked for (frees are not subtracted), for tests that bound the memory a call takes.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    std::int64_t count() const noexcept;
    std::int64_t bytes() const noexcept;

private:
    std::int64_t startCount;
    std::int64_t startBytes;
};

// True when every allocation is observed in this build; false under ThreadSanitizer, where only
// some are (counts are then a lower bound).
bool allocationCountingWorks() noexcept;
} // namespace kestrune::testing
