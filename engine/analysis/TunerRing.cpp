#include "TunerRing.h"

#include <algorithm>

namespace kestruneamp
{
void TunerRing::write (const float* input, int n) noexcept
{
    if (n <= 0)
        return;
    changeCount.fetch_add (1);
    const std::uint32_t start = committed.load (std::memory_order_relaxed);
    pending.store (start + static_cast<std::uint32_t> (n), std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release); // the new total is seen before any new sample

    int index = writeIndex.load (std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
    {
        samples[static_cast<std::size_t> (index)].store (input[i], std::memory_order_relaxed);
        index = (index + 1) & mask;
    }
    writeIndex.store (index, std::memory_order_release);
    committed.store (start + static_cast<std::uint32_t> (n), std::memory_order_release);
    changeCount.fetch_add (1);
}

TunerRing::Read TunerRing::readNew (std::uint32_t& readTotal, float* destination) const noexcept
{
    return readNew (readTotal, destination, nullptr, nullptr);
}

TunerRing::Read TunerRing::readNew (std::uint32_t& readTotal, float* destination, DuringCopy duringCopy, void* context) const noexcept
{
    const std::uint32_t total = committed.load (std::memory_order_acquire);
    Read read;
    std::uint32_t n = total - readTotal;
    if (n > readLimit)
    {
        read.skipped = n - readLimit;
        n = readLimit;
    }

    const std::uint32_t first = readTotal + read.skipped;
    for (std::uint32_t i = 0; i < n; ++i)
        destination[i] = samples[static_cast<std::size_t> ((first + i) & static_cast<std::uint32_t> (mask))].load (std::memory_order_relaxed);

    if (duringCopy != nullptr)
        duringCopy (context);

    // Samples the writer may have overwritten during the copy come off the front.
    std::atomic_thread_fence (std::memory_order_acquire);
    const auto over = static_cast<std::int32_t> (pending.load (std::memory_order_relaxed) - first - static_cast<std::uint32_t> (size));
    if (over > 0)
    {
        const auto dropped = std::min (static_cast<std::uint32_t> (over), n);
        std::copy (destination + dropped, destination + n, destination);
        n -= dropped;
        read.skipped += dropped;
    }
    read.copied = n;
    readTotal = total;
    return read;
}

bool TunerRing::snapshot (float* destination) const noexcept
{
    if (changeCount.load (std::memory_order_acquire) == 0)
        return false;
    const int start = writeIndex.load (std::memory_order_acquire);
    for (int i = 0; i < size; ++i)
        destination[i] = samples[static_cast<std::size_t> ((start + i) & mask)].load (std::memory_order_relaxed);
    return true;
}
} // namespace kestruneamp
