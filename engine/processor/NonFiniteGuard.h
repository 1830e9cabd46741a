#pragma once

#include <atomic>
#include <cmath>
#include <vector>

namespace kestruneamp
{
// Keeps a value that is not a number (from a host or a broken preset) out of the chain: before a
// block is rendered, a raw parameter value that is not finite is put back to its last finite
// value (for the block amounts and the compressor's settings, which must not jump) or to its reset
// value. Applied on the audio thread.
struct NonFiniteGuard
{
    std::atomic<float>* value = nullptr;
    float resetValue = 0.0f; // in the parameter's own range
    bool keepLast = false;
    float lastGood = 0.0f; // audio thread
};

// Audio thread: no allocation, no lock.
inline void applyNonFiniteGuards (std::vector<NonFiniteGuard>& guards) noexcept
{
    for (auto& guard : guards)
    {
        const float v = guard.value->load (std::memory_order_relaxed);

        if (! std::isfinite (v))
            guard.value->store (guard.keepLast ? guard.lastGood : guard.resetValue, std::memory_order_relaxed);
        else if (guard.keepLast)
            guard.lastGood = v;
    }
}
} // namespace kestruneamp
