#include "BesselJ1.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace cabir::synth
{
namespace
{
constexpr double seriesEnd = 2.0;
constexpr double tableEnd = 64.0;
constexpr int stepsPerUnit = 16;
constexpr int terms = 10;

// Taylor coefficients of J1 around x0 = i / stepsPerUnit, from J0 and J1 there and the recurrence
// that Bessel's equation x^2 y'' + x y' + (x^2 - 1) y = 0 gives for them at x = x0 + t.
struct TaylorTable
{
    std::vector<std::array<double, terms>> rows;

    TaylorTable()
    {
        rows.resize (static_cast<std::size_t> (tableEnd * stepsPerUnit) + 2);
        for (std::size_t i = 1; i < rows.size(); ++i)
        {
            const double x0 = static_cast<double> (i) / stepsPerUnit;
            auto& c = rows[i];
            c[0] = std::cyl_bessel_j (1.0, x0);
            c[1] = std::cyl_bessel_j (0.0, x0) - c[0] / x0;
            for (int n = 0; n + 2 < terms; ++n)
            {
                const double nn = n;
                const double previous = n >= 1 ? c[static_cast<std::size_t> (n - 1)] : 0.0;
                const double beforeThat = n >= 2 ? c[static_cast<std::size_t> (n - 2)] : 0.0;
                c[static_cast<std::size_t> (n + 2)] = -(x0 * (nn + 1.0) * (2.0 * nn + 1.0) * c[static_cast<std::size_t> (n + 1)]
                                                        + (nn * nn + x0 * x0 - 1.0) * c[static_cast<std::size_t> (n)]
                                                        + 2.0 * x0 * previous + beforeThat)
                                                      / (x0 * x0 * (nn + 2.0) * (nn + 1.0));
            }
        }
    }
};

const TaylorTable& taylorTable()
{
    static const TaylorTable table;
    return table;
}

double series (double x)
{
    // sum (-1)^k (x/2)^(2k+1) / (k! (k+1)!)
    const double h = 0.5 * x, h2 = h * h;
    double term = h, sum = h;
    for (int k = 1; k < 20; ++k)
    {
        term *= -h2 / (static_cast<double> (k) * static_cast<double> (k + 1));
        sum += term;
    }
    return sum;
}

double asymptotic (double x)
{
    // J1(x) = sqrt(2/(pi x)) (P cos chi - Q sin chi), chi = x - 3 pi/4, mu = 4.
    double p = 1.0, q = 0.0, term = 1.0;
    for (int k = 1; k <= 12; ++k)
    {
        const double odd = 2.0 * k - 1.0;
        term *= (4.0 - odd * odd) / (static_cast<double> (k) * 8.0 * x);
        switch (k % 4)
        {
            case 1: q += term; break;
            case 2: p -= term; break;
            case 3: q -= term; break;
            default: p += term; break;
        }
    }
    const double chi = x - 0.75 * std::numbers::pi;
    return std::sqrt (2.0 / (std::numbers::pi * x)) * (p * std::cos (chi) - q * std::sin (chi));
}
} // namespace

double besselJ1 (double x)
{
    const double ax = std::abs (x);
    double value;
    if (ax < seriesEnd)
        value = series (ax);
    else if (ax < tableEnd)
    {
        const double scaled = ax * stepsPerUnit;
        const auto index = static_cast<std::size_t> (std::lround (scaled));
        const double t = (scaled - static_cast<double> (index)) / stepsPerUnit;
        const auto& c = taylorTable().rows[index];
        value = c[terms - 1];
        for (int n = terms - 2; n >= 0; --n)
            value = value * t + c[static_cast<std::size_t> (n)];
    }
    else if (std::isfinite (ax))
        value = asymptotic (ax);
    else
        value = ax == ax ? 0.0 : ax;
    return x < 0.0 ? -value : value;
}
} // namespace cabir::synth
