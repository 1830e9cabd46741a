#include "OctaveRefresh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestruneamp
{
OctaveDivider::Settings OctaveRefresh::settingsFor (const OctaveParameters& p, float lastLevel) noexcept
{
    OctaveDivider::Settings s;
    if (std::isfinite (p.octave))
    {
        const float o = p.bassChain && p.octaveSwitches.presentAndOn() ? std::clamp (p.octave, 0.0f, 1.0f) : 0.0f;
        s.level = 1.25f * (0.5f * o * o + 0.5f * o);
    }
    else
    {
        s.level = lastLevel;
    }
    s.toneHz = p.toneHz;
    s.cornerHz = 10.0f;
    s.thresholdDb = p.gateSwitches.presentAndOn() ? std::clamp (p.gateThresholdDb, -90.0f, -20.0f) : -50.0f;
    return s;
}

bool OctaveRefresh::apply (OctaveDivider& octave, const OctaveParameters& p) noexcept
{
    const auto settings = settingsFor (p, last.level);
    if (! applied || std::memcmp (&settings, &last, sizeof (settings)) != 0)
    {
        octave.applySettings (settings);
        ++applications;
        last = settings;
        applied = true;
    }
    return settings.level > 0.0f;
}
} // namespace kestruneamp
