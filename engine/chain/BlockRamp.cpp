#include "BlockRamp.h"

#include "FloatTolerance.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
MixRamp BlockRamp::advance (float target, int n) noexcept
{
    const float v = value;
    if (nearlyEqual (v, target))
        return { v, v, false, 0 };
    if (n <= 0)
        return { v, v, true, 0 };

    const double steps = std::ceil (std::fabs (static_cast<double> (target) - v) / std::max (static_cast<double> (step), 1e-9));
    const int length = steps > 0.0 ? static_cast<int> (std::min (static_cast<double> (n), steps)) : 1;
    const float moved = static_cast<float> (length) * step;
    value = target == 1.0f ? std::min (v + moved, 1.0f) : std::max (v - moved, 0.0f);
    return { v, value, true, length };
}

void crossfade (const float* dry, float* wet, int n, const MixRamp& ramp) noexcept
{
    const int length = ramp.length > 0 ? std::min (n, static_cast<int> (ramp.length)) : 1;
    const float slope = (ramp.to - ramp.from) / static_cast<float> (length);
    for (int i = 0; i < n; ++i)
    {
        const float g = i < length ? ramp.from + static_cast<float> (i) * slope : ramp.to;
        wet[i] = dry[i] + (wet[i] - dry[i]) * g;
    }
}

void rampGain (float* const* channels, int count, int n, float from, float to) noexcept
{
    if (n <= 0)
        return;
    const float slope = (to - from) / static_cast<float> (n);
    for (int c = 0; c < count; ++c)
        for (int i = 0; i < n; ++i)
            channels[c][i] *= from + static_cast<float> (i) * slope;
}

float decibelsToGainOrSilence (float db) noexcept
{
    return db <= -100.0f ? 0.0f : static_cast<float> (std::pow (10.0, static_cast<double> (db) / 20.0));
}
} // namespace kestruneamp
