#include "DelayRefresh.h"

#include "Rounding.h"
#include "Delay.h"
#include "FloatTolerance.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
namespace
{
constexpr float divisionBeats[DelayRefresh::numDivisions] = {
    4.0f,
    3.0f,
    2.0f,
    4.0f / 3.0f,
    1.5f,
    1.0f,
    2.0f / 3.0f,
    0.75f,
    0.5f,
    1.0f / 3.0f,
    0.375f,
    0.25f,
    1.0f / 6.0f,
};

// Dark 0 % leaves the loop open to 16 kHz; 100 % closes it to 800 Hz.
float darkFrequencyFor (float percent) noexcept
{
    const float x = percent * 0.01f;
    const float hz = x == 0.0f ? 16000.0f : static_cast<float> (16000.0 * std::pow (0.05, double (x)));
    return std::clamp (hz, 1.0f, 100000.0f);
}
} // namespace

float DelayRefresh::beats (int division) noexcept
{
    return divisionBeats[std::clamp (division, 0, numDivisions - 1)];
}

float DelayRefresh::timeFor (const DelayParameters& p, float hostBpm) noexcept
{
    if (! p.sync)
        return p.timeMs;
    const float bpm = hostBpm > 0.0f && p.hostTempo ? hostBpm : p.bpm;
    return beats (choiceIndex (p.division, numDivisions - 1)) * 60000.0f / bpm;
}

void DelayRefresh::apply (Delay& delay, const DelayParameters& p, float hostBpm) noexcept
{
    const float host = std::isfinite (hostBpm) ? std::max (0.0f, hostBpm) : 0.0f;
    shownHostBpm.store (host, std::memory_order_relaxed);

    const float time = timeFor (p, host);
    if (std::isfinite (time))
    {
        const float clamped = std::clamp (time, 1.0f, Delay::maxTimeMs);
        if (settingDiffers (delay.time(), clamped))
            delay.setTime (clamped);
    }
    if (std::isfinite (p.repeatsPercent))
    {
        const float repeats = std::clamp (p.repeatsPercent * 0.01f, 0.0f, 1.0f);
        if (settingDiffers (delay.repeats(), repeats) || (repeats == 0.0f && delay.repeats() != 0.0f))
            delay.setRepeats (repeats);
    }
    if (! std::isnan (p.darkPercent))
    {
        const float hz = darkFrequencyFor (p.darkPercent);
        if (! std::isnan (hz) && settingDiffers (delay.darkFrequency(), hz))
            delay.setDarkFrequency (hz);
    }
    if (std::isfinite (p.offsetMs))
    {
        const float offset = std::clamp (p.offsetMs, -Delay::maxOffsetMs, Delay::maxOffsetMs);
        if (settingDiffers (delay.offset(), offset))
            delay.setOffset (offset);
    }
    if (std::isfinite (p.mixPercent))
        delay.setMix (std::clamp (p.mixPercent * 0.01f, 0.0f, 1.0f));
}
} // namespace kestruneamp
