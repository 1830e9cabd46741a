#pragma once

#include <complex>
#include <numbers>

namespace kestruneamp
{
// One second-order section, normalised so that a0 = 1:
// y = b0·x + b1·x[-1] + b2·x[-2] - a1·y[-1] - a2·y[-2]. First-order sections leave b2 and a2 at 0.
// Every section design of the engine gives one: the amp EQ and its cut filters, the cookbook
// sections, the cabinet synthesis, and the rig player's bands and unit filters.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    // The section (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2), divided through by a0.
    static Biquad normalised (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
    {
        return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
    }

    // The section's frequency response at hz: evaluated at z^-1 = e^(-j 2 pi hz / rate).
    std::complex<double> response (double hz, double rate) const noexcept
    {
        const std::complex<double> z1 = std::polar (1.0, -2.0 * std::numbers::pi * hz / rate);
        const std::complex<double> z2 = z1 * z1;
        return (b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2);
    }
};
} // namespace kestruneamp
