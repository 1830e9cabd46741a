#include "LevelHistory.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
void LevelHistory::prepare (double rate) noexcept
{
    period = rate > 0.0 ? std::max (1, static_cast<int> (std::lround (0.01 * rate))) : 480;
    restart();
}

void LevelHistory::restart() noexcept
{
    counter = 0;
    peak = 0.0f;
    recording = false;
}

void LevelHistory::write() noexcept
{
    const auto count = written.load (std::memory_order_relaxed);
    auto& e = entries[count % numEntries];
    e.sequence.store (0, std::memory_order_relaxed);
    // The cleared sequence must be visible before any field changes.
    std::atomic_thread_fence (std::memory_order_release);
    e.peak.store (peak, std::memory_order_relaxed);
    e.continued.store (recording ? 1 : 0, std::memory_order_relaxed);
    e.sequence.store (count + 1, std::memory_order_release);
    written.store (count + 1, std::memory_order_release);
}

bool LevelHistory::read (std::uint32_t k, Entry& out) const noexcept
{
    if (k >= writeCount())
        return false;
    const auto& e = entries[k % numEntries];
    const auto before = e.sequence.load (std::memory_order_acquire);
    out.peak = e.peak.load (std::memory_order_relaxed);
    out.continued = e.continued.load (std::memory_order_relaxed) != 0;
    // The fields must be read before the sequence is checked again.
    std::atomic_thread_fence (std::memory_order_acquire);
    const auto after = e.sequence.load (std::memory_order_relaxed);
    return before == k + 1 && after == k + 1;
}
} // namespace kestruneamp
