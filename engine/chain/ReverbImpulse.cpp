#include "ReverbImpulse.h"

#include <algorithm>

namespace kestruneamp
{
ReverbImpulse::ReverbImpulse()
{
    reverb.prepare (length, 2, rate);
    for (auto& r : responses)
        r.assign (static_cast<std::size_t> (length), 0.0f);
}

void ReverbImpulse::render (std::uint32_t type, float decay, float preDelayMs, float toneHz, float mix) noexcept
{
    reverb.applyType (type);
    reverb.applyDecay (decay);
    reverb.setPreDelay (preDelayMs);
    reverb.setToneFrequency (toneHz);
    reverb.setMix (mix);
    // The reset snaps the new settings' glides, so the picture shows where they land.
    reverb.reset();

    for (auto& r : responses)
    {
        std::fill (r.begin(), r.end(), 0.0f);
        r[0] = 1.0f;
    }
    float* channels[] = { responses[0].data(), responses[1].data() };
    reverb.render (channels, 2, length, true);
    for (auto& r : responses)
        r[0] -= 1.0f; // the dry impulse; the picture draws the wet signal alone
}
} // namespace kestruneamp
