#pragma once

#include "windscreen/SceneHash.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Small helpers the sea floor's world, travel and lists share.
namespace kestruneamp::fathomel
{
// t^2 (3 - 2t) of t clamped to [0, 1].
inline double smooth01 (double t) noexcept
{
    t = std::clamp (t, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// The smoothstep from e0 to e1.
inline double smoothstep (double e0, double e1, double v) noexcept
{
    return smooth01 ((v - e0) / (e1 - e0));
}

// The texel index i wrapped into the 256 texels of a world map.
inline int wrapTexel (std::int64_t i) noexcept
{
    return static_cast<int> (i & 255);
}

// i mod m, never negative.
inline std::int64_t floorMod (std::int64_t i, std::int64_t m) noexcept
{
    const auto r = i % m;
    return r < 0 ? r + m : r;
}

// A world coordinate wrapped into [0, period).
inline double wrapInto (double v, double period) noexcept
{
    v = std::fmod (v, period);
    if (v < 0.0)
        v += period;
    return v >= period ? v - period : v;
}

// The nearest image of a world offset across the wrap (halves go up).
inline double nearestImage (double offset, double period) noexcept
{
    return offset - period * std::floor (offset / period + 0.5);
}

// Moves v towards a target with time constant tau over a step of dt seconds.
inline void smoothTowards (double& v, double target, double dt, double tau) noexcept
{
    v += (target - v) * (1.0 - std::exp (-dt / tau));
}

// A hashed fraction of the salted index k: ih (k XOR salt) times 2^-32 in single precision.
inline double saltedUnit (std::uint32_t k, std::uint32_t salt) noexcept
{
    return static_cast<double> (tallowby::unitOfHash (tallowby::ih (k ^ salt)));
}
} // namespace kestruneamp::fathomel
