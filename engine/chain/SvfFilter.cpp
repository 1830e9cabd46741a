#include "SvfFilter.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <numbers>

namespace kestruneamp
{
void SvfFilter::designHighPass (double frequency, double k) noexcept
{
    const double f = std::min (0.49 * rate, std::max (1.0, frequency));
    const double g = std::tan (std::numbers::pi * f / rate);
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
    m0 = 1.0;
    m1 = -k;
    m2 = -1.0;
}

void SvfFilter::clear() noexcept
{
    std::fill (std::begin (s1), std::end (s1), 0.0f);
    std::fill (std::begin (s2), std::end (s2), 0.0f);
    flushCounter = 0;
}

void SvfFilter::flushNonFinite() noexcept
{
    const int n = std::clamp (channels, 0, maxChannels);
    for (int c = 0; c < n; ++c)
    {
        if (! std::isfinite (s1[c]) || ! std::isfinite (s2[c]))
        {
            s1[c] = 0.0f;
            s2[c] = 0.0f;
        }
    }
}
} // namespace kestruneamp
