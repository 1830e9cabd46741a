#include "BlockingCallCounter.h"

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define KESTRUNE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define KESTRUNE_SANITIZED 1
#endif
#endif

namespace
{
// Per-thread totals, in the executable's initial TLS block so that reading them never allocates
// or locks.
__attribute__ ((tls_model ("initial-exec"))) thread_local std::int64_t blockingCallsOnThisThread = 0;
__attribute__ ((tls_model ("initial-exec"))) thread_local int activeCounters = 0;
} // namespace

#if KESTRUNE_SANITIZED
// The sanitizers intercept these functions themselves (ThreadSanitizer builds its happens-before
// picture from them), so the test executable leaves them alone there.
namespace
{
const bool interposed = false;
}
#else
#include <atomic>
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>

// Without a sanitizer the test executable interposes the blocking entry points of the C library
// (the framework's and the standard library's locks end in them too), as it does the allocator,
// and forwards to the C library's own definitions, found by name.
namespace
{
void noteBlockingCall() noexcept
{
    if (activeCounters > 0)
        ++blockingCallsOnThisThread;
}

enum Entry
{
    mutexLock,
    mutexTimedLock,
    readLock,
    writeLock,
    conditionWait,
    conditionTimedWait,
    conditionClockWait,
    semaphoreWait,
    semaphoreTimedWait,
    semaphoreClockWait,
    nanoSleep,
    clockNanoSleep,
    microSleep,
    secondSleep,
    yield,
    entryCount
};

constexpr const char* entryNames[entryCount] = { "pthread_mutex_lock", "pthread_mutex_timedlock", "pthread_rwlock_rdlock",
                                                 "pthread_rwlock_wrlock", "pthread_cond_wait", "pthread_cond_timedwait",
                                                 "pthread_cond_clockwait", "sem_wait", "sem_timedwait", "sem_clockwait",
                                                 "nanosleep", "clock_nanosleep", "usleep", "sleep", "sched_yield" };

std::atomic<void*> entries[entryCount] {};

void* resolve (Entry entry) noexcept
{
    void* f = entries[entry].load (std::memory_order_relaxed);
    if (f == nullptr)
    {
        f = dlsym (RTLD_NEXT, entryNames[entry]);
        entries[entry].store (f, std::memory_order_relaxed);
    }
    return f;
}

// Every name is looked up before main, while the process has one thread, so that no later first
// call has to look one up (the look-up takes the loader's lock).
__attribute__ ((constructor)) void resolveAll() noexcept
{
    for (int entry = 0; entry < entryCount; ++entry)
        resolve (static_cast<Entry> (entry));
}

#define KESTRUNE_FORWARD(entry, Type, ...) \
    noteBlockingCall();                    \
    return reinterpret_cast<Type> (resolve (entry)) (__VA_ARGS__)

const bool interposed = true;
} // namespace

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        KESTRUNE_FORWARD (mutexLock, int (*) (pthread_mutex_t*), mutex);
    }

    int pthread_mutex_timedlock (pthread_mutex_t* mutex, const timespec* until)
    {
        KESTRUNE_FORWARD (mutexTimedLock, int (*) (pthread_mutex_t*, const timespec*), mutex, until);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        KESTRUNE_FORWARD (readLock, int (*) (pthread_rwlock_t*), lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        KESTRUNE_FORWARD (writeLock, int (*) (pthread_rwlock_t*), lock);
    }

    int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        KESTRUNE_FORWARD (conditionWait, int (*) (pthread_cond_t*, pthread_mutex_t*), condition, mutex);
    }

    int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const timespec* until)
    {
        KESTRUNE_FORWARD (conditionTimedWait, int (*) (pthread_cond_t*, pthread_mutex_t*, const timespec*), condition, mutex,
                          until);
    }

    int pthread_cond_clockwait (pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock, const timespec* until)
    {
        KESTRUNE_FORWARD (conditionClockWait, int (*) (pthread_cond_t*, pthread_mutex_t*, clockid_t, const timespec*), condition,
                          mutex, clock, until);
    }

    int sem_wait (sem_t* semaphore)
    {
        KESTRUNE_FORWARD (semaphoreWait, int (*) (sem_t*), semaphore);
    }

    int sem_timedwait (sem_t* semaphore, const timespec* until)
    {
        KESTRUNE_FORWARD (semaphoreTimedWait, int (*) (sem_t*, const timespec*), semaphore, until);
    }

    int sem_clockwait (sem_t* semaphore, clockid_t clock, const timespec* until)
    {
        KESTRUNE_FORWARD (semaphoreClockWait, int (*) (sem_t*, clockid_t, const timespec*), semaphore, clock, until);
    }

    int nanosleep (const timespec* duration, timespec* remaining)
    {
        KESTRUNE_FORWARD (nanoSleep, int (*) (const timespec*, timespec*), duration, remaining);
    }

    int clock_nanosleep (clockid_t clock, int flags, const timespec* duration, timespec* remaining)
    {
        KESTRUNE_FORWARD (clockNanoSleep, int (*) (clockid_t, int, const timespec*, timespec*), clock, flags, duration, remaining);
    }

    int usleep (useconds_t microseconds)
    {
        KESTRUNE_FORWARD (microSleep, int (*) (useconds_t), microseconds);
    }

    unsigned int sleep (unsigned int seconds)
    {
        KESTRUNE_FORWARD (secondSleep, unsigned int (*) (unsigned int), seconds);
    }

    int sched_yield()
    {
        KESTRUNE_FORWARD (yield, int (*)());
    }
}
#undef KESTRUNE_FORWARD
#endif

namespace kestrune::testing
{
ScopedBlockingCallCounter::ScopedBlockingCallCounter() noexcept
    : startCount (blockingCallsOnThisThread)
{
    ++activeCounters;
}

ScopedBlockingCallCounter::~ScopedBlockingCallCounter()
{
    --activeCounters;
}

std::int64_t ScopedBlockingCallCounter::count() const noexcept
{
    return blockingCallsOnThisThread - startCount;
}

bool blockingCallCountingWorks() noexcept
{
    return interposed;
}
} // namespace kestrune::testing
