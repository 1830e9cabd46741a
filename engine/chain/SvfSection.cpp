#include "SvfSection.h"

#include "ElementaryFunctions.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace kestruneamp
{
void SvfSection::design (double f, double k, double w0, double w1, double w2) noexcept
{
    const double hz = std::clamp (f, 1.0, 0.49 * rate);
    const double g = fastTan (std::numbers::pi * hz / rate);
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
    m0 = w0;
    m1 = w1;
    m2 = w2;
}

void SvfSection::clear() noexcept
{
    std::fill (std::begin (ic1), std::end (ic1), 0.0f);
    std::fill (std::begin (ic2), std::end (ic2), 0.0f);
}

void SvfSection::clearChannel (int c) noexcept
{
    ic1[c] = 0.0f;
    ic2[c] = 0.0f;
}

void flushStatePair (float& s1, float& s2, bool tinyToo) noexcept
{
    if (! std::isfinite (s1) || ! std::isfinite (s2))
    {
        s1 = 0.0f;
        s2 = 0.0f;
        return;
    }
    if (tinyToo)
    {
        if (std::fabs (s1) < 1e-15f)
            s1 = 0.0f;
        if (std::fabs (s2) < 1e-15f)
            s2 = 0.0f;
    }
}

void SvfSection::flushTiny() noexcept
{
    const int n = std::clamp (channels, 0, maxChannels);
    for (int c = 0; c < n; ++c)
        flushStatePair (ic1[c], ic2[c], true);
}

void SvfSection::flushNonFinite() noexcept
{
    const int n = std::clamp (channels, 0, maxChannels);
    for (int c = 0; c < n; ++c)
        flushStatePair (ic1[c], ic2[c], false);
}

bool SvfSection::isAtRest() const noexcept
{
    const int n = std::clamp (channels, 0, maxChannels);
    for (int c = 0; c < n; ++c)
        if (ic1[c] != 0.0f || ic2[c] != 0.0f)
            return false;
    return true;
}
} // namespace kestruneamp
