#pragma once

#include <algorithm>
#include <cmath>

// The engine's two ways of turning a float into a whole number. The services that the message
// thread runs (device and measurement selection, the selection sync, the cabinet choice, the
// envelope filter's settings) round to the nearest whole number with halves to even; the audio
// thread reads its own choice parameters as the value plus 0.5 truncated, which is cheaper and
// agrees with it on every value a choice parameter actually holds.
namespace kestruneamp
{
// v rounded to the nearest whole number, halves to even, independent of the floating-point
// rounding mode. A NaN reads as 0; values beyond ±1e6 as the nearest end of that range.
inline int roundHalfEven (float v) noexcept
{
    if (std::isnan (v))
        return 0;
    const float x = std::clamp (v, -1.0e6f, 1.0e6f);
    float r = std::round (x); // halves away from zero
    if (std::fabs (r - x) == 0.5f && std::fmod (r, 2.0f) != 0.0f)
        r -= std::copysign (1.0f, x); // a half goes to its even neighbour
    return static_cast<int> (r);
}

// A choice parameter's index as the audio thread reads it: the value plus 0.5 truncated toward
// zero, clamped to 0 .. last; a value that is not finite reads as 0.
inline int choiceIndex (float value, int last) noexcept
{
    if (! std::isfinite (value))
        return 0;
    return std::clamp (static_cast<int> (std::clamp (value, -1.0f, static_cast<float> (last) + 1.0f) + 0.5f), 0, last);
}
} // namespace kestruneamp
