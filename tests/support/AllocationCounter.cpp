#include "AllocationCounter.h"

#include <cstddef>
#include <cstdlib>

#if defined(__SANITIZE_THREAD__)
#define KESTRUNE_SANITIZED 1
#define KESTRUNE_THREAD_SANITIZED 1
#elif defined(__SANITIZE_ADDRESS__)
#define KESTRUNE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KESTRUNE_SANITIZED 1
#define KESTRUNE_THREAD_SANITIZED 1
#elif __has_feature(address_sanitizer)
#define KESTRUNE_SANITIZED 1
#endif
#endif

namespace
{
// Per-thread totals, in the executable's initial TLS block so that reading them never allocates.
__attribute__ ((tls_model ("initial-exec"))) thread_local std::int64_t allocationsOnThisThread = 0;
__attribute__ ((tls_model ("initial-exec"))) thread_local std::int64_t bytesOnThisThread = 0;
__attribute__ ((tls_model ("initial-exec"))) thread_local int activeCounters = 0;

inline void noteAllocation (std::size_t size) noexcept
{
    if (activeCounters > 0)
    {
        ++allocationsOnThisThread;
        bytesOnThisThread += static_cast<std::int64_t> (size);
    }
}
} // namespace

#if KESTRUNE_SANITIZED
// The sanitizers own malloc and report allocations through these hooks. AddressSanitizer reports
// every one; ThreadSanitizer only those of operator new, so under it the count is a lower bound
// (race detection is what that build is for).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, std::size_t),
                                                          void (*freeHook) (const volatile void*));
namespace
{
void mallocHook (const volatile void*, std::size_t size) { noteAllocation (size); }
void freeHook (const volatile void*) {}
const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks (&mallocHook, &freeHook) != 0
#if KESTRUNE_THREAD_SANITIZED
                            && false
#endif
    ;
} // namespace
#else
// Without a sanitizer the test executable interposes the C allocator (every operator new ends
// here too) and forwards to glibc's own entry points.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void* __libc_valloc (std::size_t);
    void* __libc_pvalloc (std::size_t);

    void* malloc (std::size_t size)
    {
        noteAllocation (size);
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation (count * size);
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, std::size_t size)
    {
        noteAllocation (size);
        return __libc_realloc (pointer, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        noteAllocation (size);
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteAllocation (size);
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return 22; // EINVAL

        noteAllocation (size);
        void* pointer = __libc_memalign (alignment, size);
        if (pointer == nullptr)
            return 12; // ENOMEM

        *result = pointer;
        return 0;
    }

    void* valloc (std::size_t size)
    {
        noteAllocation (size);
        return __libc_valloc (size);
    }

    void* pvalloc (std::size_t size)
    {
        noteAllocation (size);
        return __libc_pvalloc (size);
    }
}
namespace
{
const bool hooksInstalled = true;
}
#endif

namespace kestrune::testing
{
ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : startCount (allocationsOnThisThread), startBytes (bytesOnThisThread)
{
    ++activeCounters;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    --activeCounters;
}

std::int64_t ScopedAllocationCounter::count() const noexcept
{
    return allocationsOnThisThread - startCount;
}

std::int64_t ScopedAllocationCounter::bytes() const noexcept
{
    return bytesOnThisThread - startBytes;
}

bool allocationCountingWorks() noexcept
{
    return hooksInstalled;
}
} // namespace kestrune::testing
