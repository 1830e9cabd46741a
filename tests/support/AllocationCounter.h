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
// Counters nest; each sees the allocations made while it is alive on its thread.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    std::int64_t count() const noexcept;

private:
    std::int64_t startCount;
};

// True when allocations are actually observed in this build (always, unless a sanitizer without
// allocation hooks is in use); tests of the counter itself check it.
bool allocationCountingWorks() noexcept;
} // namespace kestrune::testing
