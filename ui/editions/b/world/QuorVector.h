#pragma once

#include "editions/b/world/QuorSky.h"

#include <cmath>

// The little vector arithmetic the sky, the scene's light and the meshes share, on `Vec3`.
namespace kestruneamp::quor
{
inline Vec3 add (const Vec3& a, const Vec3& b) noexcept
{
    return { a[0] + b[0], a[1] + b[1], a[2] + b[2] };
}

inline Vec3 sub (const Vec3& a, const Vec3& b) noexcept
{
    return { a[0] - b[0], a[1] - b[1], a[2] - b[2] };
}

inline Vec3 scaled (const Vec3& v, double k) noexcept
{
    return { v[0] * k, v[1] * k, v[2] * k };
}

// Channel by channel, as colours multiply.
inline Vec3 times (const Vec3& a, const Vec3& b) noexcept
{
    return { a[0] * b[0], a[1] * b[1], a[2] * b[2] };
}

inline Vec3 cross (const Vec3& a, const Vec3& b) noexcept
{
    return { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
}

// The unit vector of v; a vector of length 0 is divided by 1 instead.
inline Vec3 normalised (const Vec3& v) noexcept
{
    double length = std::sqrt (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0)
        length = 1.0;
    return { v[0] / length, v[1] / length, v[2] / length };
}
} // namespace kestruneamp::quor
