#pragma once

#include <cmath>

namespace kestruneamp
{
// The one-pole coefficient of a time constant, exp(-1 / (ms * 0.001 * rate)), as the detectors
// store it: a float, 0 for a time or rate that is not a positive finite number or a coefficient
// below 1e-15, and the float just below 1 where it would round to 1. Applied once per sample;
// the rig player's GainGlide instead takes one exponential per chunk, whatever its length.
inline float timeConstantCoefficient (double ms, double rate) noexcept
{
    const double samples = ms * 0.001 * rate;
    if (! std::isfinite (samples) || ! (ms > 0.0) || ! (rate > 0.0))
        return 0.0f;
    const auto c = static_cast<float> (std::exp (-1.0 / samples));
    if (c < 1e-15f)
        return 0.0f;
    return c >= 1.0f ? std::nextafter (1.0f, 0.0f) : c;
}
} // namespace kestruneamp
