#include "ElementaryFunctions.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

// This file is compiled with floating-point contraction off (see CMakeLists.txt): a fused
// multiply-add would round differently from one machine to the next.

namespace kestruneamp
{
namespace
{
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Half away from zero, as the quadrant and exponent reductions want it.
double roundHalfAway (double x) noexcept
{
    return x < 0.0 ? -std::floor (0.5 - x) : std::floor (x + 0.5);
}

struct Reduced
{
    double r;
    std::int64_t quadrant;
};

// x = n * pi/2 + r with pi/2 in three parts, so that r keeps its precision for large x.
Reduced reduceQuarterTurns (double x) noexcept
{
    constexpr double twoOverPi = 0.63661977236758134308;
    constexpr double p1 = 1.5707963267341256;
    constexpr double p2 = 6.077100506303966e-11;
    constexpr double p3 = 2.0222662487959506e-21;

    const double n = roundHalfAway (x * twoOverPi);
    double r = x - n * p1;
    r = r - n * p2;
    r = r - n * p3;
    return { r, static_cast<std::int64_t> (n) };
}

// Taylor polynomial of the sine up to r^15.
double sinPoly (double r) noexcept
{
    const double r2 = r * r;
    double p = -1.0 / 1307674368000.0; // -1/15!
    p = p * r2 + 1.0 / 6227020800.0;   // 1/13!
    p = p * r2 - 1.0 / 39916800.0;     // -1/11!
    p = p * r2 + 1.0 / 362880.0;       // 1/9!
    p = p * r2 - 1.0 / 5040.0;         // -1/7!
    p = p * r2 + 1.0 / 120.0;          // 1/5!
    p = p * r2 - 1.0 / 6.0;            // -1/3!
    return r + (r * r2) * p;
}

// Taylor polynomial of the cosine up to r^16.
double cosPoly (double r) noexcept
{
    const double r2 = r * r;
    double p = 1.0 / 20922789888000.0; // 1/16!
    p = p * r2 - 1.0 / 87178291200.0;  // -1/14!
    p = p * r2 + 1.0 / 479001600.0;    // 1/12!
    p = p * r2 - 1.0 / 3628800.0;      // -1/10!
    p = p * r2 + 1.0 / 40320.0;        // 1/8!
    p = p * r2 - 1.0 / 720.0;          // -1/6!
    p = p * r2 + 1.0 / 24.0;           // 1/4!
    p = p * r2 - 0.5;                  // -1/2!
    return 1.0 + r2 * p;
}

constexpr double twoTo24 = 16777216.0;
} // namespace

double fastSin (double x) noexcept
{
    if (! (std::fabs (x) < twoTo24))
        return nan;

    const auto [r, n] = reduceQuarterTurns (x);
    switch (n & 3)
    {
        case 0: return sinPoly (r);
        case 1: return cosPoly (r);
        case 2: return -sinPoly (r);
        default: return -cosPoly (r);
    }
}

double fastTan (double x) noexcept
{
    if (! (std::fabs (x) < twoTo24))
        return nan;

    const auto [r, n] = reduceQuarterTurns (x);
    const double s = sinPoly (r);
    const double c = cosPoly (r);
    return (n & 1) == 0 ? s / c : -c / s;
}

double fastExp2 (double x) noexcept
{
    if (std::isnan (x))
        return nan;
    if (x >= 1024.0)
        return std::numeric_limits<double>::infinity();
    if (x <= -1075.0)
        return 0.0;

    const double n = roundHalfAway (x);
    const double t = (x - n) * 0.69314718055994530942; // |t| <= ln2 / 2

    // e^t by its Taylor polynomial to t^13.
    double p = 1.0 / 6227020800.0;
    constexpr double inverseFactorials[] = { 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0,
                                             1.0 / 362880.0, 1.0 / 40320.0, 1.0 / 5040.0,
                                             1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0,
                                             1.0 / 6.0, 0.5, 1.0,
                                             1.0 };
    for (double c : inverseFactorials)
        p = p * t + c;

    // 2^n from the exponent bits; below -1022 a subnormal power, below -1074 zero.
    const auto e = static_cast<std::int64_t> (n);
    if (e >= -1022)
    {
        if (e > 1023) // only when the mantissa part is below 1
            return p * std::bit_cast<double> (static_cast<std::uint64_t> (1023 + 1023) << 52) * 2.0;
        return p * std::bit_cast<double> (static_cast<std::uint64_t> (e + 1023) << 52);
    }
    if (e < -1074)
        return 0.0;
    // Split the power so that the product rounds once into the subnormal range.
    const double big = p * std::bit_cast<double> (static_cast<std::uint64_t> (e + 1000 + 1023) << 52);
    return big * std::bit_cast<double> (static_cast<std::uint64_t> (-1000 + 1023) << 52);
}

double fastLog2 (double x) noexcept
{
    if (std::isnan (x) || x < 0.0)
        return nan;
    if (x == 0.0)
        return -std::numeric_limits<double>::infinity();
    if (std::isinf (x))
        return x;

    int offset = 0;
    if (x < std::numeric_limits<double>::min())
    {
        x = x * 18014398509481984.0; // 2^54
        offset = 54;
    }

    // x = m * 2^e with m in [0.5, 1).
    const auto bits = std::bit_cast<std::uint64_t> (x);
    int e = static_cast<int> ((bits >> 52) & 0x7ff) - 1022;
    double m = std::bit_cast<double> ((bits & 0x000fffffffffffffull) | (static_cast<std::uint64_t> (1022) << 52));
    if (m < 0.70710678118654752440)
    {
        m = m * 2.0;
        e -= 1;
    }

    const double z = (m - 1.0) / (m + 1.0);
    const double z2 = z * z;
    double s = 1.0 / 21.0;
    for (int k = 19; k >= 1; k -= 2)
        s = s * z2 + 1.0 / static_cast<double> (k);
    return static_cast<double> (e - offset) + (2.0 * z * s) * 1.4426950408889634;
}
} // namespace kestruneamp
