#include "BypassWire.h"

#include <algorithm>
#include <cstdio>

namespace kestruneamp
{
void BypassWire::reset (int newCapacity, bool clearReport)
{
    const auto size = static_cast<std::size_t> (std::clamp (newCapacity, 0, maxCapacity));
    for (auto& h : history)
        h.assign (size, 0.0f);
    delayedHead.assign (size, 0.0f);
    nextHistory.assign (size, 0.0f);
    carried.store (static_cast<std::int32_t> (size), std::memory_order_relaxed);
    pending.store (0, std::memory_order_release);
    short_.store (false, std::memory_order_relaxed);
    if (clearReport)
        shortfallReported = false;
}

void BypassWire::clearHistory() noexcept
{
    for (auto& h : history)
        std::fill (h.begin(), h.end(), 0.0f);
}

bool BypassWire::stageGrowth (int want)
{
    want = std::min (want, maxCapacity);
    if (want <= capacity() || pending.load (std::memory_order_acquire) != 0)
        return false;

    const auto size = static_cast<std::size_t> (want);
    for (auto& h : stagedHistory)
        h.assign (size, 0.0f);
    stagedDelayedHead.assign (size, 0.0f);
    stagedNextHistory.assign (size, 0.0f);
    pending.store (want, std::memory_order_release);
    return true;
}

bool BypassWire::takeShortfallReport() noexcept
{
    if (! shortfall() || shortfallReported)
        return false;
    shortfallReported = true;
    return true;
}

std::string BypassWire::shortfallLine (double sampleRate, int latency, int capacity)
{
    char rate[32];
    std::snprintf (rate, sizeof (rate), "%g", sampleRate);
    std::string line = "KestruneAmp: bypass wire 0 was asked for more delay than it carried, at ";
    line += rate;
    line += " Hz. It was asked for " + std::to_string (latency) + " and now carries " + std::to_string (capacity);
    line += capacity < latency ? " \xE2\x80\x94 it has NOT caught up, so the shortfall is standing."
                               : " \xE2\x80\x94 it has caught up, so the shortfall was the blocks between a model landing and this pump.";
    return line;
}

void BypassWire::takeGrowth() noexcept
{
    const int wanted = pending.load (std::memory_order_acquire);
    const int old = carried.load (std::memory_order_relaxed);
    if (wanted <= old)
        return;

    // The old history goes to the end of the new, zero-led one, so the delayed signal continues.
    const auto g = static_cast<std::size_t> (wanted - old);
    for (int c = 0; c < 2; ++c)
    {
        std::copy (history[c].begin(), history[c].begin() + old, stagedHistory[c].begin() + static_cast<std::ptrdiff_t> (g));
        history[c].swap (stagedHistory[c]);
    }
    delayedHead.swap (stagedDelayedHead);
    nextHistory.swap (stagedNextHistory);
    carried.store (wanted, std::memory_order_relaxed);
    pending.store (0, std::memory_order_release);
}

void BypassWire::process (const float* const* inputs, float* const* outputs, int channels, int n, int delay) noexcept
{
    takeGrowth();

    const int capacityNow = carried.load (std::memory_order_relaxed);
    const int d = std::max (0, std::min (delay, capacityNow));
    if (delay > capacityNow)
        short_.store (true, std::memory_order_relaxed);
    if (n < 1)
        return;

    const int used = std::clamp (channels, 0, 2);
    for (int c = 0; c < used; ++c)
    {
        const float* x = inputs != nullptr ? inputs[c] : nullptr;
        float* y = outputs != nullptr ? outputs[c] : nullptr;
        const float* h = history[c].data();

        const int headCount = std::min (d, n);
        if (headCount >= 1)
            std::copy (h + capacityNow - d, h + capacityNow - d + headCount, delayedHead.data());

        if (capacityNow >= 1)
        {
            // The newest samples of the old history, then the block.
            const int fromHistory = std::max (0, capacityNow - n);
            if (fromHistory > 0)
                std::copy (h + n, h + n + fromHistory, nextHistory.data());
            float* tail = nextHistory.data() + fromHistory;
            const int fromBlock = capacityNow - fromHistory;
            if (x != nullptr)
                std::copy (x + (n - fromBlock), x + n, tail);
            else
                std::fill (tail, tail + fromBlock, 0.0f);
        }

        if (y != nullptr)
        {
            if (d < 1)
            {
                if (x == nullptr)
                    std::fill (y, y + n, 0.0f);
                else if (y != x)
                    std::copy (x, x + n, y);
            }
            else
            {
                if (x == nullptr)
                    std::fill (y + std::min (d, n), y + n, 0.0f);
                else
                    for (int k = n - 1; k >= d; --k) // backwards, so y may be x
                        y[k] = x[k - d];
                std::copy (delayedHead.data(), delayedHead.data() + headCount, y);
            }
        }

        if (capacityNow >= 1)
            history[c].swap (nextHistory);
    }

    if (used < 2 && capacityNow >= 1)
    {
        for (int c = used; c < 2; ++c)
        {
            auto& h = history[c];
            const int keep = std::max (0, capacityNow - n);
            std::copy (h.begin() + (capacityNow - keep), h.begin() + capacityNow, h.begin());
            std::fill (h.begin() + keep, h.begin() + capacityNow, 0.0f);
        }
    }

    if (channels > 2 && outputs != nullptr && inputs != nullptr)
        for (int c = 2; c < channels; ++c)
            if (outputs[c] != inputs[c])
                std::copy (inputs[c], inputs[c] + n, outputs[c]);
}
} // namespace kestruneamp
