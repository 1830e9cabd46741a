#include "capture/BiquadChain.h"

#include "chain/BiquadDesign.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wendmark::rigplayer
{
void BiquadChain::run (int channel, float* samples, int n) noexcept
{
    for (int s = 0; s < count; ++s)
    {
        const auto& c = sections[static_cast<std::size_t> (s)];
        auto& z = state[static_cast<std::size_t> (s)][static_cast<std::size_t> (channel)];
        double s1 = z[0], s2 = z[1];
        // In pieces of 64 samples, after each of which a state that is not finite starts again
        // from rest: a burst of bad input passes instead of silencing the unit for good.
        for (int start = 0; start < n; start += 64)
        {
            const int end = std::min (n, start + 64);
            for (int k = start; k < end; ++k)
            {
                const double x = samples[k];
                const double y = c.b0 * x + s1;
                s1 = c.b1 * x - c.a1 * y + s2;
                s2 = c.b2 * x - c.a2 * y;
                samples[k] = static_cast<float> (y);
            }
            if (! std::isfinite (s1) || ! std::isfinite (s2))
                s1 = s2 = 0.0;
        }
        z = { s1, s2 };
    }
}

void designButterworth (BiquadChain& chain, bool highPass, int order, double hz, double fs) noexcept
{
    chain.count = 0;
    if (! (fs > 0.0 && hz > 0.0 && order >= 1 && order <= 8))
        return;
    if (! highPass && hz >= 0.45 * fs)
        return;

    const double e = std::tan (std::numbers::pi * std::min (hz, 0.45 * fs) / fs);
    int sections = 0;
    for (int k = 1; k <= order / 2; ++k)
    {
        const double s = std::sin ((2 * k - 1) * std::numbers::pi / (2.0 * order));
        const double m = 1.0 / (1.0 + 2.0 * s * e + e * e);
        Biquad q;
        if (highPass)
        {
            q.b0 = m;
            q.b1 = -2.0 * m;
            q.b2 = m;
        }
        else
        {
            q.b0 = m * e * e;
            q.b1 = 2.0 * q.b0;
            q.b2 = q.b0;
        }
        q.a1 = m * 2.0 * (e * e - 1.0);
        q.a2 = m * (1.0 - 2.0 * s * e + e * e);
        chain.sections[static_cast<std::size_t> (sections++)] = q;
    }
    if (order % 2 == 1)
        chain.sections[static_cast<std::size_t> (sections++)] = kestruneamp::bilinearFirstOrder (highPass, e);
    chain.count = std::min (sections, BiquadChain::maxSections);
}
} // namespace wendmark::rigplayer
