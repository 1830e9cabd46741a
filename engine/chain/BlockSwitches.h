#pragma once

#include <atomic>

namespace kestruneamp
{
// A block's place in the strip ("present") and its on switch, as a stage reads them once per
// block. A switch the edition lacks counts as on, so a block without an in-strip switch is
// always present.
struct BlockSwitches
{
    bool present = true;
    bool on = true;

    bool presentAndOn() const noexcept { return present && on; }

    // Reads the raw parameter values (a switch is on above 0.5); a null pointer counts as on.
    static BlockSwitches read (const std::atomic<float>* presentValue, const std::atomic<float>* onValue) noexcept
    {
        return { isOn (presentValue), isOn (onValue) };
    }

    static bool isOn (const std::atomic<float>* value) noexcept
    {
        return value == nullptr || value->load (std::memory_order_relaxed) > 0.5f;
    }
};
} // namespace kestruneamp
