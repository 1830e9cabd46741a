#pragma once

#include "Biquad.h"

#include <cmath>
#include <numbers>

namespace kestruneamp
{
// The Audio EQ Cookbook's (Bristow-Johnson) section shapes.
enum class CookbookShape
{
    lowPass,
    highPass,
    peak,
    lowShelf,
    highShelf
};

// The Q of a lone second-order Butterworth section, 1/sqrt 2, written so that 2q is exactly sqrt 2.
inline constexpr double butterworthQ = std::numbers::sqrt2 / 2.0;

// A cookbook section with A = 10^(gainDb/40), w = 2 pi f0/rate and alpha in its Q form
// sin w / (2q), all coefficients divided by a0; the shelves use the term 2 sqrt(A) alpha, and the
// gain matters only for the peak and the shelves. The engine's one set of these formulas: the
// cabinet synthesis, the rig player's EQ bands, the high/low-pass filters, the compressor's
// detector and the time effects' wet high-pass all design through it. Inline because the
// high/low-pass filters redesign on the audio thread while a corner glides; allocates nothing.
inline Biquad cookbookBiquad (CookbookShape shape, double f0, double q, double gainDb, double sampleRate) noexcept
{
    const double w = 2.0 * std::numbers::pi * f0 / sampleRate;
    const double cosW = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);

    if (shape == CookbookShape::lowPass)
        return Biquad::normalised ((1.0 - cosW) / 2.0, 1.0 - cosW, (1.0 - cosW) / 2.0, 1.0 + alpha, -2.0 * cosW, 1.0 - alpha);
    if (shape == CookbookShape::highPass)
        return Biquad::normalised ((1.0 + cosW) / 2.0, -(1.0 + cosW), (1.0 + cosW) / 2.0, 1.0 + alpha, -2.0 * cosW,
                                   1.0 - alpha);

    const double a = std::pow (10.0, gainDb / 40.0);
    if (shape == CookbookShape::peak)
        return Biquad::normalised (1.0 + alpha * a, -2.0 * cosW, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * cosW,
                                   1.0 - alpha / a);

    const double shelf = 2.0 * std::sqrt (a) * alpha;
    if (shape == CookbookShape::lowShelf)
        return Biquad::normalised (a * ((a + 1.0) - (a - 1.0) * cosW + shelf),
                                   2.0 * a * ((a - 1.0) - (a + 1.0) * cosW),
                                   a * ((a + 1.0) - (a - 1.0) * cosW - shelf),
                                   (a + 1.0) + (a - 1.0) * cosW + shelf,
                                   -2.0 * ((a - 1.0) + (a + 1.0) * cosW),
                                   (a + 1.0) + (a - 1.0) * cosW - shelf);
    return Biquad::normalised (a * ((a + 1.0) + (a - 1.0) * cosW + shelf),
                               -2.0 * a * ((a - 1.0) + (a + 1.0) * cosW),
                               a * ((a + 1.0) + (a - 1.0) * cosW - shelf),
                               (a + 1.0) - (a - 1.0) * cosW + shelf,
                               2.0 * ((a - 1.0) - (a + 1.0) * cosW),
                               (a + 1.0) - (a - 1.0) * cosW - shelf);
}
} // namespace kestruneamp
