#include "EqSectionDesign.h"

#include "BiquadDesign.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestruneamp::eqdesign
{
namespace
{
constexpr double pi = std::numbers::pi;

double sq (double x) noexcept { return x * x; }
double safeSqrt (double x) noexcept { return std::sqrt (std::max (x, 0.0)); }

// A pole pair of the analog prototype: angle factor, damping factor, twice the damping (given
// apart, as the tables hold it) and the section's quality.
struct Pair
{
    double alpha, beta, twoBeta, q;
};

struct CutBasis
{
    double d, phi0, phi1, phi2;
};

CutBasis cutBasis (double fc, double rate) noexcept
{
    const double d = 2.0 * pi * fc / rate;
    const double s = sq (std::sin (d / 2.0));
    return { d, 1.0 - s, s, 4.0 * (1.0 - s) * s };
}

Biquad pairSection (const Pair& p, bool highPass, const CutBasis& k) noexcept
{
    Biquad c;
    c.a1 = -2.0 * std::exp (p.beta * k.d) * std::cos (p.alpha * k.d);
    c.a2 = std::exp (p.twoBeta * k.d);
    const double a0 = sq (1.0 + c.a1 + c.a2);
    const double a1 = sq (1.0 - c.a1 + c.a2);
    const double a2 = -4.0 * c.a2;
    const double s = a0 * k.phi0 + a1 * k.phi1 + a2 * k.phi2;

    if (highPass)
    {
        c.b0 = safeSqrt (s) * p.q / (4.0 * k.phi1);
        c.b1 = -2.0 * c.b0;
        c.b2 = c.b0;
    }
    else
    {
        const double b1 = (s * p.q * p.q - a0 * k.phi0) / k.phi1;
        c.b0 = (std::sqrt (a0) + safeSqrt (b1)) / 2.0;
        c.b1 = std::sqrt (a0) - c.b0;
        c.b2 = 0.0;
    }
    return c;
}

Biquad firstOrderLowPass (double fc, double rate) noexcept
{
    const double fp = std::min (0.495 * rate, fc);
    const double cNyq = 1.0 / std::sqrt (sq (0.5 * rate / fp) + 1.0); // the analog one-pole at Nyquist
    const double h = std::cos (2.0 * pi * fp / rate);
    const double hh = cNyq * cNyq / 2.0;
    const double s0 = (1.0 + h) / 2.0;
    const double sx = s0 + hh * (1.0 - h) - 0.5;
    const double v = 2.0 * (hh * (1.0 - h) - s0) + h;
    const double u = safeSqrt (v * v - 4.0 * sx * sx) - v;
    const double p = u > 1e-12 ? 2.0 * sx / u : 0.0;

    Biquad c;
    c.b0 = (cNyq * (1.0 + p) + (1.0 - p)) / 2.0;
    c.b1 = ((1.0 - p) - cNyq * (1.0 + p)) / 2.0;
    c.a1 = -p;
    c.b2 = c.a2 = 0.0;
    return c;
}

Biquad shelfCore (double g, double w) noexcept
{
    const double r = 1.0 / g;
    const double w4 = sq (sq (w));
    const double w1 = w / std::sqrt (1.543 * w * w + 0.16);
    const double w2 = w / std::sqrt (3.806 * w * w + 0.947);
    const double w14 = sq (sq (w1));
    const double w24 = sq (sq (w2));

    const double p0 = (g + w4) / (r + w4);
    const double p1 = (g * w14 + w4) / (r * w14 + w4);
    const double p2 = (g * w24 + w4) / (r * w24 + w4);
    const double s1 = sq (std::sin (pi / 2.0 * w1));
    const double s2 = sq (std::sin (pi / 2.0 * w2));

    const double n = (1.0 - s1) * (p1 - 1.0) * (p0 - p2) * s2 * s2 - (p0 - p1) * s1 * s1 * (1.0 - s2) * (p2 - 1.0);
    const double m = (p0 - p1) * s1 * s1 * s2 * (1.0 - s2) * (p2 - 1.0)
                     - s1 * s2 * s2 * (p0 - p2) * (p1 - 1.0) * (1.0 - s1);
    const double b = n / m;
    const double t = (p1 - 1.0) * (1.0 - s1) * (1.0 + s1 * b) / ((p0 - p1) * s1 * s1);

    const double d0 = (b - p0 * t) / 4.0;
    const double d1 = (b - t) / 4.0;
    const double c0 = (1.0 + safeSqrt (p0 * t)) / 2.0;
    const double c1 = (1.0 + safeSqrt (t)) / 2.0;
    const double e0 = (c0 + safeSqrt (c0 * c0 + d0)) / 2.0;
    const double e1 = (c1 + safeSqrt (c1 * c1 + d1)) / 2.0;

    Biquad c;
    c.b0 = e0 / e1;
    c.b1 = (1.0 - c0) / e1;
    c.b2 = -d0 / (4.0 * e0 * e1);
    c.a1 = (1.0 - c1) / e1;
    c.a2 = -d1 / (4.0 * e1 * e1);
    return c;
}

// A shelf gain within 1e-6 of unity would divide by zero in the core.
double awayFromUnity (double g) noexcept
{
    return std::fabs (1.0 - g) < 1e-6 ? 1.00001 : g;
}

Biquad boostBell (double fc, double rate, double q, double g) noexcept
{
    const double zeta = 1.0 / (2.0 * q);
    const double w0 = 2.0 * pi * fc / rate;
    const double e = zeta <= 1.0 ? std::cos (std::sqrt (1.0 - zeta * zeta) * w0)
                                 : std::cosh (std::sqrt (zeta * zeta - 1.0) * w0);
    Biquad c;
    c.a1 = -2.0 * std::exp (-zeta * w0) * e;
    c.a2 = std::exp (-2.0 * zeta * w0);

    const double s = sq (std::sin (w0 / 2.0));
    const double phi0 = 1.0 - s, phi1 = s, phi2 = 4.0 * phi0 * phi1;
    const double a0 = sq (1.0 + c.a1 + c.a2);
    const double a1 = sq (1.0 - c.a1 + c.a2);
    const double a2 = -4.0 * c.a2;
    const double r1 = g * g * (a0 * phi0 + a1 * phi1 + a2 * phi2);
    const double r2 = g * g * (a1 - a0 + 4.0 * (phi0 - phi1) * a2);

    const double bb0 = a0;
    const double bb2 = (r1 - r2 * phi1 - bb0) / (4.0 * phi1 * phi1);
    const double bb1 = r2 + bb0 + 4.0 * (phi1 - phi0) * bb2;

    const double w = (safeSqrt (bb0) + safeSqrt (bb1)) / 2.0;
    c.b0 = (w + safeSqrt (w * w + bb2)) / 2.0;
    c.b1 = (safeSqrt (bb0) - safeSqrt (bb1)) / 2.0;
    c.b2 = c.b0 == 0.0 ? 0.0 : -bb2 / (4.0 * c.b0);
    return c;
}

constexpr Pair butterworth2 { 0.70710678, -0.707106782373095, -1.41421356474619, 0.70710678 };
constexpr Pair third { 0.8660254037844386, -0.5, -1.0, 1.0 };
constexpr Pair fourth[2] { { 0.3826834317625651, -0.9238795327608607, -1.8477590655217213, 0.5411961 },
                           { 0.9238795319196831, -0.3826834337933474, -0.7653668675866948, 1.30656296 } };
constexpr Pair eighth[4] { { 0.19509033068069703, -0.9807852786797405, -1.961570557359481, 0.50979558 },
                           { 0.5555702393620111, -0.8314696080646831, -1.6629392161293661, 0.60134489 },
                           { 0.8314696110088435, -0.5555702349557636, -1.1111404699115273, 0.89997622 },
                           { 0.980785280437427, -0.19509032184421066, -0.3901806436884213, 2.56291545 } };
} // namespace

double clampFrequency (double hz, double rate) noexcept
{
    return hz < 10.0 ? 10.0 : std::min (hz, 0.49 * rate);
}

CutStages cutStages (bool highPass, int slopeDbPerOctave, double hz, double rate) noexcept
{
    const double fc = clampFrequency (hz, rate);
    const auto basis = cutBasis (fc, rate);
    const auto firstOrder = [&] {
        return highPass ? bilinearFirstOrder (true, std::tan (pi * fc / rate)) : firstOrderLowPass (fc, rate);
    };
    const auto pair = [&] (const Pair& p) { return pairSection (p, highPass, basis); };

    CutStages stages;
    switch (slopeDbPerOctave)
    {
        case 6:
            stages.coeffs[0] = firstOrder();
            stages.used = 1;
            break;
        case 18:
            stages.coeffs[0] = firstOrder();
            stages.coeffs[1] = pair (third);
            stages.used = 2;
            break;
        case 24:
            stages.coeffs[0] = pair (fourth[0]);
            stages.coeffs[1] = pair (fourth[1]);
            stages.used = 2;
            break;
        case 48:
            for (int i = 0; i < 4; ++i)
                stages.coeffs[static_cast<std::size_t> (i)] = pair (eighth[i]);
            stages.used = 4;
            break;
        default:
            stages.coeffs[0] = pair (butterworth2);
            stages.used = 1;
            break;
    }
    return stages;
}

Biquad highShelf (double gainDb, double hz, double rate) noexcept
{
    const double w = 2.0 * clampFrequency (hz, rate) / rate;
    return shelfCore (awayFromUnity (std::pow (10.0, gainDb / 20.0)), w);
}

Biquad lowShelf (double gainDb, double hz, double rate) noexcept
{
    const double w = 2.0 * clampFrequency (hz, rate) / rate;
    const double g = std::pow (10.0, gainDb / 20.0);
    const double big = std::fabs (1.0 - g) < 1e-6 ? 1.00001 : 1.0 / g;
    auto c = shelfCore (big, w);
    c.b0 /= big;
    c.b1 /= big;
    c.b2 /= big;
    return c;
}

Biquad bell (double hz, double rate, double q, double linearGain) noexcept
{
    const double fc = clampFrequency (hz, rate);
    if (linearGain > 0.0 && linearGain < 1.0)
    {
        // A cut is the exact inverse of the boost by the reciprocal gain.
        const auto boost = boostBell (fc, rate, q, 1.0 / linearGain);
        Biquad c;
        c.b0 = 1.0 / boost.b0;
        c.b1 = boost.a1 / boost.b0;
        c.b2 = boost.a2 / boost.b0;
        c.a1 = boost.b1 / boost.b0;
        c.a2 = boost.b2 / boost.b0;
        return c;
    }
    return boostBell (fc, rate, q, linearGain);
}

double responseDb (const Biquad& c, double hz, double rate) noexcept
{
    return 20.0 * std::log10 (std::max (std::abs (c.response (hz, rate)), 1e-12));
}
} // namespace kestruneamp::eqdesign
