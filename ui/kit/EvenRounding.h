#pragma once

#include <cmath>

namespace kestruneamp
{
// The nearest integer with halves going to the even neighbour, as the learn texts and menu headers
// write their decibels, whatever rounding mode the process runs in.
inline int roundHalfEven (double value) noexcept
{
    const double down = std::floor (value);
    const double fraction = value - down;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod (down, 2.0) != 0.0))
        return static_cast<int> (down) + 1;
    return static_cast<int> (down);
}
} // namespace kestruneamp
