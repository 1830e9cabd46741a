#pragma once

#include <cstdint>
#include <functional>

namespace cabir::synth
{
// The number of tasks a render spreads its bins over: the CPUs this process may run on (its
// affinity, not the machine's total), 1 to 4.
std::int32_t binTaskCount();

// Runs binRange (begin, end) over the bins 1 ... gridPoints - 1, split among tasks (1 to 4; 0 or
// less: binTaskCount()). With chunk = (gridPoints + T - 2) / T, task t = 1 ... T - 1 gets
// [1 + t chunk, min (1 + (t + 1) chunk, gridPoints)) on a thread of its own, skipped when empty;
// the calling thread runs [1, min (1 + chunk, gridPoints)) and then waits for the tasks in the
// order they started, rethrowing the first exception it meets. Each range runs in ascending order
// and may only write its own bins.
void forEachBin (std::uint32_t gridPoints, const std::function<void (std::uint32_t, std::uint32_t)>& binRange, std::int32_t tasks = 0);
} // namespace cabir::synth
