#include "ForEachBin.h"

#include <sched.h>

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

namespace cabir::synth
{
std::int32_t binTaskCount()
{
    std::int32_t cpus = 0;
    cpu_set_t set;
    CPU_ZERO (&set);
    if (sched_getaffinity (0, sizeof (set), &set) == 0)
        cpus = CPU_COUNT (&set);
    if (cpus <= 0)
        cpus = static_cast<std::int32_t> (std::thread::hardware_concurrency());
    return std::clamp (cpus, 1, 4);
}

void forEachBin (std::uint32_t gridPoints, const std::function<void (std::uint32_t, std::uint32_t)>& binRange, std::int32_t tasks)
{
    if (gridPoints < 2)
        return;
    const auto count = static_cast<std::uint32_t> (tasks > 0 ? std::min (tasks, 4) : binTaskCount());
    const std::uint32_t chunk = (gridPoints + count - 2) / count;

    std::vector<std::future<void>> started;
    for (std::uint32_t t = 1; t < count; ++t)
    {
        const std::uint32_t begin = 1 + t * chunk;
        const std::uint32_t end = std::min (1 + (t + 1) * chunk, gridPoints);
        if (begin < end)
            started.push_back (std::async (std::launch::async, binRange, begin, end));
    }
    binRange (1, std::min (1 + chunk, gridPoints));
    for (auto& task : started)
        task.get();
}
} // namespace cabir::synth
