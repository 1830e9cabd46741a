#pragma once

// The CPU time each thread of this process has used so far, read from the kernel's per-thread
// clocks: what a thread costs whatever else loads the machine, unlike wall time.

#include <cstdint>
#include <map>
#include <string>
#include <sys/types.h>

namespace kestrune::bench
{
struct ThreadTime
{
    std::string name; // the thread's name as the kernel keeps it (at most 15 characters)
    std::int64_t cpuNanoseconds = 0;
};

using ThreadTimes = std::map<pid_t, ThreadTime>;

// Every thread of the process now, by thread id.
ThreadTimes readThreadTimes();

// The id of the calling thread.
pid_t currentThreadId();

// What each thread used between two readings; a thread that began after the first counts from
// its start, one that ended before the second is left out (its time is lost with it).
ThreadTimes usedBetween (const ThreadTimes& before, const ThreadTimes& after);
} // namespace kestrune::bench
