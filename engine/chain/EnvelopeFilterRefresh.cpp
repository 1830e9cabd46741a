#include "EnvelopeFilterRefresh.h"

#include "Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestruneamp
{
namespace
{
constexpr float rangeLows[3] = { 100.0f, 150.0f, 300.0f };
constexpr float rangeHighs[3] = { 1500.0f, 3000.0f, 6000.0f };

bool audible (const EnvelopeFilterParameters& p) noexcept
{
    return p.bassChain && p.switches.presentAndOn();
}

// The sweep range's row: rounded halves to even and clamped to the rows; not finite reads as 0.
int rangeRow (float value) noexcept
{
    return std::isfinite (value) ? std::clamp (roundHalfEven (value), 0, 2) : 0;
}
} // namespace

EnvelopeFilter::Settings envelopeFilterSettings (const EnvelopeFilterParameters& p,
                                                 const EnvelopeFilter::Settings& fallback) noexcept
{
    if (! p.hasAmount)
        return fallback;

    // A block that is off or absent has the knob at 0, whatever the parameter holds.
    EnvelopeFilter::Settings s;
    const float u = audible (p) ? p.amount : 0.0f;
    if (std::isfinite (u))
    {
        const float a = std::clamp (u, 0.0f, 1.0f);
        s.sensitivityDb = 24.0f * a - 6.0f;
        s.mix = a >= 0.5f ? 1.0f : 2.0f * a;
    }
    else
    {
        s.sensitivityDb = fallback.sensitivityDb;
        s.mix = fallback.mix;
    }
    s.attackMs = 3.0f;
    s.releaseMs = p.releaseMs;
    const int range = rangeRow (p.range);
    s.rangeLowHz = rangeLows[range];
    s.rangeHighHz = rangeHighs[range];
    s.down = roundHalfEven (p.direction) == 1 ? 1 : 0;
    s.bandpass = roundHalfEven (p.mode) == 1 ? 1 : 0;
    s.resonance = p.resonance;
    s.keepLows = p.keepLows > 0.5f ? 1.0f : 0.0f;
    s.keepHz = p.keepHz;
    return s;
}

bool EnvelopeFilterRefresh::apply (EnvelopeFilter& filter, const EnvelopeFilterParameters& p) noexcept
{
    const auto settings = envelopeFilterSettings (p, last);
    const bool active = p.hasAmount && audible (p) && p.amount > 0.0f;
    if (applied && std::memcmp (&settings, &last, sizeof (settings)) == 0)
        return active;
    filter.applySettings (settings);
    ++changes;
    last = settings;
    applied = true;
    return active;
}
} // namespace kestruneamp
