#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestruneamp
{
// Two floats count as equal when they differ by no more than the smallest normal float, or by
// no more than 2^-23 times the larger magnitude: the rule by which glides, presence levels and
// stage settings decide that nothing moved.
inline bool nearlyEqual (float a, float b) noexcept
{
    const float difference = std::fabs (a - b);
    return difference <= std::numeric_limits<float>::min()
           || difference <= 0x1.0p-23f * std::max (std::fabs (a), std::fabs (b));
}

// Whether a parameter moved from the value applied last: finite values when they are not nearly
// equal, others when they do not compare equal (a NaN always moved).
inline bool valuesDiffer (float a, float b) noexcept
{
    return std::isfinite (a) && std::isfinite (b) ? ! nearlyEqual (a, b) : ! (a == b);
}

// A stored stage setting is replaced when it is not finite or the new value is not nearly equal.
inline bool settingDiffers (float stored, float value) noexcept
{
    return ! std::isfinite (stored) || ! nearlyEqual (stored, value);
}
} // namespace kestruneamp
