#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace kestrune::testing
{
// What Kaiser's design rules promise for a sinc under a Kaiser window of shape beta over `taps`
// taps: the stop band's attenuation in dB, and the width (cycles per input sample) of the band,
// centred on the cut-off, in which the response falls from the pass band to the stop band. The
// pass band ripples by the same fraction 10^(-attenuation/20) as the stop band lets through.
struct KaiserBands
{
    double attenuationDb;
    double transitionWidth;

    static KaiserBands of (double beta, int taps) noexcept
    {
        const double attenuation = beta / 0.1102 + 8.7;
        return { attenuation, (attenuation - 7.95) / (14.36 * taps) };
    }

    // The pass band's largest gain error in dB, the ripple allowed twice over for the kernel's
    // single-precision weights and sums.
    double passRippleDb() const noexcept { return 20.0 * std::log10 (1.0 + 2.0 * std::pow (10.0, -attenuationDb / 20.0)); }
    // What may be left of anything in the stop band, in dB against the tone: the attenuation with
    // 1 dB to spare for the rules' approximation.
    double stopFloorDb() const noexcept { return -(attenuationDb - 1.0); }
};

// A tone of known frequency fitted to y[from, to) by least squares: its amplitude, and the
// root mean square of what is left (everything that is not the tone).
struct ToneFit
{
    double amplitude = 0.0;
    double residualRms = 0.0;

    static ToneFit of (const std::vector<float>& y, double hz, double rate, std::size_t from, std::size_t to)
    {
        const auto phase = [&] (std::size_t t) { return 2.0 * std::numbers::pi * hz * static_cast<double> (t) / rate; };
        double ss = 0.0, sc = 0.0, cc = 0.0, ys = 0.0, yc = 0.0;
        for (std::size_t t = from; t < to; ++t)
        {
            const double s = std::sin (phase (t)), c = std::cos (phase (t));
            ss += s * s;
            sc += s * c;
            cc += c * c;
            ys += y[t] * s;
            yc += y[t] * c;
        }
        const double det = ss * cc - sc * sc;
        const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;

        double residual = 0.0;
        for (std::size_t t = from; t < to; ++t)
        {
            const double e = y[t] - (a * std::sin (phase (t)) + b * std::cos (phase (t)));
            residual += e * e;
        }
        return { std::hypot (a, b), std::sqrt (residual / static_cast<double> (to - from)) };
    }
};

// A sine of amplitude 1 at hz, rate in, resampled to rate out. A tone that passes lies in the
// pass band; one that does not lies in a down-sampling's stop band.
struct BandCase
{
    double in, out, hz;
    bool passes;
};

inline std::vector<float> toneFor (const BandCase& c, std::size_t length)
{
    std::vector<float> tone (length);
    for (std::size_t t = 0; t < length; ++t)
        tone[t] = static_cast<float> (std::sin (2.0 * std::numbers::pi * c.hz * static_cast<double> (t) / c.in));
    return tone;
}

// Checks output[from, to) of one case against a kernel's design, its cut-off given as a fraction
// of the lower Nyquist frequency: a tone that passes keeps its level within the ripple and gains
// nothing above the stop band's floor (no image of an up-sampling, no alias); of a stopped tone
// nothing above the floor is left. First it checks that the case lies where it claims, with the
// tone's nearest image (input rate - hz) in the stop band.
inline void expectWithinBands (const std::vector<float>& output, const BandCase& c, const KaiserBands& bands,
                               double cutoff, std::size_t from, std::size_t to)
{
    SCOPED_TRACE (::testing::Message() << c.in << " Hz to " << c.out << " Hz, a tone of " << c.hz << " Hz");
    const double fc = cutoff / 2.0 * std::min (c.out / c.in, 1.0); // cycles per input sample
    const double passEdge = fc - bands.transitionWidth / 2.0, stopEdge = fc + bands.transitionWidth / 2.0;
    if (c.passes)
    {
        ASSERT_LT (c.hz / c.in, passEdge);
        ASSERT_GT (1.0 - c.hz / c.in, stopEdge);
    }
    else
    {
        ASSERT_GT (c.hz / c.in, stopEdge);
    }
    ASSERT_LT (from + 1000, to);
    ASSERT_LE (to, output.size());

    if (c.passes)
    {
        const auto fit = ToneFit::of (output, c.hz, c.out, from, to);
        EXPECT_NEAR (20.0 * std::log10 (fit.amplitude), 0.0, bands.passRippleDb());
        EXPECT_LT (20.0 * std::log10 (std::sqrt (2.0) * fit.residualRms), bands.stopFloorDb());
    }
    else
    {
        double energy = 0.0;
        for (std::size_t t = from; t < to; ++t)
            energy += double (output[t]) * output[t];
        EXPECT_LT (10.0 * std::log10 (2.0 * energy / static_cast<double> (to - from)), bands.stopFloorDb());
    }
}
} // namespace kestrune::testing
