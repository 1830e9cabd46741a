#include "WindowedSincKernel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestruneamp
{
double besselI0 (double x) noexcept
{
    const double quarterSquare = x * x / 4.0;
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k <= 63; ++k)
    {
        term *= quarterSquare / (static_cast<double> (k) * k);
        sum += term;
        if (term < sum * 1e-17)
            break;
    }
    return sum;
}

double kaiserWindow (double u, double beta, double i0Beta) noexcept
{
    return besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - u * u))) / i0Beta;
}

double lowPassSinc (double fc, double d) noexcept
{
    return std::abs (d) < 1e-12 ? 2.0 * fc : std::sin (2.0 * std::numbers::pi * fc * d) / (std::numbers::pi * d);
}

double WindowedSincKernel::computeRow (double fraction, double* row) const noexcept
{
    const std::int32_t taps = 2 * halfWidth;
    double sum = 0.0;
    for (std::int32_t t = 0; t < taps; ++t)
    {
        const double d = fraction + static_cast<double> (halfWidth - 1 - t);
        const double u = d / halfWidth;
        const double window = std::abs (u) < 1.0 ? kaiserWindow (u, beta, i0Beta) : 0.0;
        row[t] = lowPassSinc (cutoffCycles, d) * window;
        sum += row[t];
    }
    return sum;
}
} // namespace kestruneamp
