#include "ThreadClock.h"

#include <dirent.h>
#include <fstream>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace kestrune::bench
{
namespace
{
// The kernel's clock of one thread of this process (what pthread_getcpuclockid gives for a
// pthread): its scheduler time in nanoseconds.
clockid_t threadClock (pid_t tid)
{
    return static_cast<clockid_t> ((~static_cast<unsigned> (tid) << 3) | 6u);
}

std::string threadName (pid_t tid)
{
    std::ifstream file ("/proc/self/task/" + std::to_string (tid) + "/comm");
    std::string name;
    std::getline (file, name);
    return name;
}
} // namespace

ThreadTimes readThreadTimes()
{
    ThreadTimes times;
    auto* folder = ::opendir ("/proc/self/task");
    if (folder == nullptr)
        return times;

    while (const auto* entry = ::readdir (folder))
    {
        const pid_t tid = static_cast<pid_t> (std::atoi (entry->d_name));
        timespec used {};
        if (tid <= 0 || ::clock_gettime (threadClock (tid), &used) != 0)
            continue; // not a thread, or it ended meanwhile
        times[tid] = { threadName (tid), static_cast<std::int64_t> (used.tv_sec) * 1000000000 + used.tv_nsec };
    }
    ::closedir (folder);
    return times;
}

pid_t currentThreadId()
{
    return static_cast<pid_t> (::syscall (SYS_gettid));
}

ThreadTimes usedBetween (const ThreadTimes& before, const ThreadTimes& after)
{
    ThreadTimes used;
    for (const auto& [tid, time] : after)
    {
        const auto earlier = before.find (tid);
        const auto start = earlier != before.end() ? earlier->second.cpuNanoseconds : 0;
        used[tid] = { time.name, time.cpuNanoseconds - start };
    }
    return used;
}
} // namespace kestrune::bench
