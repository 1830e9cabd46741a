#include "BiquadDesign.h"

#include <cmath>
#include <numbers>

namespace cabir::synth
{
namespace
{
constexpr double cutRate = 48000.0;

Biquad normalised (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}
} // namespace

Biquad designBiquad (std::string_view type, double f0, double q, double gainDb, double sampleRate)
{
    const double a = std::pow (10.0, gainDb / 40.0);
    const double w = 2.0 * std::numbers::pi * f0 / sampleRate;
    const double cosW = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);

    if (type == "lp")
        return normalised ((1.0 - cosW) / 2.0, 1.0 - cosW, (1.0 - cosW) / 2.0, 1.0 + alpha, -2.0 * cosW, 1.0 - alpha);
    if (type == "hp")
        return normalised ((1.0 + cosW) / 2.0, -(1.0 + cosW), (1.0 + cosW) / 2.0, 1.0 + alpha, -2.0 * cosW, 1.0 - alpha);
    if (type == "peak")
        return normalised (1.0 + alpha * a, -2.0 * cosW, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * cosW, 1.0 - alpha / a);

    const double shelf = 2.0 * std::sqrt (a) * alpha;
    if (type == "lowshelf")
        return normalised (a * ((a + 1.0) - (a - 1.0) * cosW + shelf),
                           2.0 * a * ((a - 1.0) - (a + 1.0) * cosW),
                           a * ((a + 1.0) - (a - 1.0) * cosW - shelf),
                           (a + 1.0) + (a - 1.0) * cosW + shelf,
                           -2.0 * ((a - 1.0) + (a + 1.0) * cosW),
                           (a + 1.0) + (a - 1.0) * cosW - shelf);
    if (type == "highshelf")
        return normalised (a * ((a + 1.0) + (a - 1.0) * cosW + shelf),
                           -2.0 * a * ((a - 1.0) + (a + 1.0) * cosW),
                           a * ((a + 1.0) + (a - 1.0) * cosW - shelf),
                           (a + 1.0) - (a - 1.0) * cosW + shelf,
                           2.0 * ((a - 1.0) - (a + 1.0) * cosW),
                           (a + 1.0) - (a - 1.0) * cosW - shelf);

    return {};
}

void addCutSections (std::vector<Biquad>& sections, bool highPass, std::int32_t slope, double hz)
{
    if (slope <= 6)
    {
        // Bilinear transform of the one-pole prototype.
        const double c = std::tan (std::numbers::pi * hz / cutRate);
        const double a1 = (c - 1.0) / (c + 1.0);
        if (highPass)
            sections.push_back ({ 1.0 / (1.0 + c), -1.0 / (1.0 + c), 0.0, a1, 0.0 });
        else
            sections.push_back ({ c / (1.0 + c), c / (1.0 + c), 0.0, a1, 0.0 });
        return;
    }

    // Butterworth pole pairs of an order slope/6 filter.
    const std::int32_t order = slope / 6;
    for (std::int32_t k = 0; k < slope / 12; ++k)
    {
        const double q = 1.0 / (2.0 * std::cos ((2 * k + 1) * std::numbers::pi / (2.0 * order)));
        sections.push_back (designBiquad (highPass ? "hp" : "lp", hz, q, 0.0, cutRate));
    }
}
} // namespace cabir::synth
