#pragma once

// The calling thread's processor time: on a shared machine it leaves out the time others hold the
// core, so a share of real time measured with it survives a busy machine.

#include <ctime>

namespace kestrune::bench
{
inline double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1e-9 * static_cast<double> (now.tv_nsec);
}
} // namespace kestrune::bench
