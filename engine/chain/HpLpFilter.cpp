#include "HpLpFilter.h"

#include "CookbookBiquad.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
void HpLpFilter::prepare (double sampleRate) noexcept
{
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    step = static_cast<float> (1000.0 / (15.0 * rate));
    glide = std::exp (-32.0 / (0.03 * rate / 4.6));
    designed = false;
}

void HpLpFilter::design (Section& section, double wantedHz, double rate) noexcept
{
    const double hz = wantedHz < 1.0 ? 1.0 : std::min (0.45 * rate, wantedHz);
    const auto coeffs = cookbookBiquad (section.kind == 1 ? CookbookShape::highPass : CookbookShape::lowPass, hz,
                                        butterworthQ, 0.0, rate);
    for (auto& ch : section.channels)
    {
        ch.b0 = coeffs.b0;
        ch.b1 = coeffs.b1;
        ch.b2 = coeffs.b2;
        ch.a1 = coeffs.a1;
        ch.a2 = coeffs.a2;
    }
}

void HpLpFilter::process (float* const* channels, int count, int n, const Spec& spec) noexcept
{
    if (! designed)
    {
        const auto start = [this] (Section& s, std::uint8_t kind, bool on, double hz) {
            s.kind = kind;
            s.mix = on ? 1.0f : 0.0f;
            s.designedHz = hz;
            s.channels[0] = s.channels[1] = Channel {};
            design (s, hz, rate);
            s.framePosition = 0;
        };
        start (hp, 1, spec.hpOn, spec.hpHz);
        start (lp, 0, spec.lpOn, spec.lpHz);
        designed = true;
    }

    const int used = std::clamp (count, 0, 2);
    run (hp, channels, used, n, spec.hpOn, spec.hpHz, rate, step, glide);
    run (lp, channels, used, n, spec.lpOn, spec.lpHz, rate, step, glide);
}

void HpLpFilter::run (Section& section, float* const* channels, int count, int n, bool on, double wantedHz,
                      double rate, float crossfadeStep, double glideCoefficient) noexcept
{
    n = std::max (n, 0);
    count = channels != nullptr ? std::clamp (count, 0, 2) : 0;

    const auto advanceFrame = [&section] (int samples) { section.framePosition = static_cast<std::int32_t> ((section.framePosition + samples) % frameLength); };

    if (! on && section.mix <= 0.0f)
    {
        // Bypassed: keep the coefficients at the wanted corner so switching on fades in a filter
        // that is already there.
        if (wantedHz != section.designedHz)
        {
            section.designedHz = wantedHz;
            design (section, wantedHz, rate);
        }
        advanceFrame (n);
        return;
    }

    const float endValue = on ? 1.0f : 0.0f;
    int offset = 0;
    while (offset < n)
    {
        if (section.framePosition == 0)
        {
            const double distance = std::log (wantedHz / section.designedHz);
            if (std::fabs (distance) > 0.001)
            {
                const double lnWanted = std::log (wantedHz);
                section.designedHz = std::exp (lnWanted + (std::log (section.designedHz) - lnWanted) * glideCoefficient);
                design (section, section.designedHz, rate);
            }
            else if (wantedHz != section.designedHz)
            {
                section.designedHz = wantedHz;
                design (section, wantedHz, rate);
            }
        }

        const int piece = std::min (frameLength - section.framePosition, n - offset);
        const float startMix = section.mix;
        float endMix = startMix;

        for (int c = 0; c < count; ++c)
        {
            float* x = channels[c] + offset;
            auto& ch = section.channels[c];
            const double b0 = ch.b0, b1 = ch.b1, b2 = ch.b2, a1 = ch.a1, a2 = ch.a2;
            double z1 = ch.z1, z2 = ch.z2;

            if (startMix == endValue)
            {
                for (int i = 0; i < piece; ++i)
                {
                    const double in = x[i];
                    const double y = b0 * in + z1;
                    z1 = b1 * in - a1 * y + z2;
                    z2 = b2 * in - a2 * y;
                    x[i] = static_cast<float> (y);
                }
            }
            else
            {
                float mix = startMix;
                for (int i = 0; i < piece; ++i)
                {
                    const float in = x[i];
                    const double y = b0 * in + z1;
                    z1 = b1 * in - a1 * y + z2;
                    z2 = b2 * in - a2 * y;
                    mix = on ? std::min (mix + crossfadeStep, 1.0f) : std::max (mix - crossfadeStep, 0.0f);
                    x[i] = (static_cast<float> (y) - in) * mix + in;
                }
                endMix = mix;
            }

            if (! std::isfinite (z1) || ! std::isfinite (z2))
                z1 = z2 = 0.0;
            ch.z1 = z1;
            ch.z2 = z2;
        }

        if (startMix != endValue && count > 0)
            section.mix = endMix;

        offset += piece;
        advanceFrame (piece);

        if (! on && section.mix <= 0.0f)
        {
            // Faded out: the section is bypassed from here on, with a clean state for later.
            for (auto& ch : section.channels)
                ch.z1 = ch.z2 = 0.0;
            advanceFrame (n - offset);
            return;
        }
    }
}
} // namespace kestruneamp
