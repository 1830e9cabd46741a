#include "Heard.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cabir::synth
{
double offAxisWeight (double c)
{
    const double theta = std::acos (c) * 180.0 / std::numbers::pi;
    if (theta <= 60.0)
        return 2.5 * theta / 60.0;
    if (theta <= 90.0)
        return 2.5 + 1.5 * (theta - 60.0) / 30.0;
    return 4.0 + 2.0 * (theta - 90.0) / 90.0;
}

double offAxisShare (const Cab& cab, double f)
{
    return std::clamp (std::log2 (f / 1000.0) / std::log2 (cab.offAxisHz / 1000.0), 0.0, 1.0);
}

std::complex<double> heard (const Cab& cab, const Microphone& mic, const Vec3& toSource, double f)
{
    const double r = length (toSource);
    const double c = std::clamp (dot (toSource, mic.axis) / r, -1.0, 1.0);
    const double k = 2.0 * std::numbers::pi * f / 343.0;

    std::complex<double> x = (0.55 * cab.proximityStrength) / std::complex<double> (0.0, (r + 0.02) * k);
    if (cab.proximityCornerHz > 0.0)
    {
        // The proximity effect stops growing below its corner.
        const std::complex<double> u (0.0, f / cab.proximityCornerHz);
        x *= u / (1.0 + u);
    }

    if (cab.figure8)
        return (1.0 + x) * c;

    const double t = offAxisWeight (c);
    const double b = std::pow (10.0, -0.25 * cab.offAxisDb * t * offAxisShare (cab, f) / 20.0);
    return (0.5 + 0.5 * c * (1.0 + x)) * b;
}
} // namespace cabir::synth
