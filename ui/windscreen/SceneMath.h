#pragma once

#include <cmath>

// The scenes' maths routines: the standard double-precision functions under the scene frame's
// names, so every world generator reads one set.
namespace kestruneamp::tallowby
{
inline double sin (double x) noexcept { return std::sin (x); }
inline double cos (double x) noexcept { return std::cos (x); }
inline double exp (double x) noexcept { return std::exp (x); }
inline double atan2 (double y, double x) noexcept { return std::atan2 (y, x); }
inline double atan (double x) noexcept { return std::atan (x); }
} // namespace kestruneamp::tallowby
