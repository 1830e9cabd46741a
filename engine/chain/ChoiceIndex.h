#pragma once

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
// A choice parameter's index as the audio thread reads it: the value plus 0.5 truncated toward
// zero, clamped to 0 .. last; a value that is not finite reads as 0.
inline int choiceIndex (float value, int last) noexcept
{
    if (! std::isfinite (value))
        return 0;
    return std::clamp (static_cast<int> (std::clamp (value, -1.0f, static_cast<float> (last) + 1.0f) + 0.5f), 0, last);
}
} // namespace kestruneamp
