#include "cabir/synth/BandLevel.h"
#include "cabir/synth/BesselJ1.h"
#include "cabir/synth/ComplexFft.h"
#include "cabir/synth/FractionalDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace cabir::synth;

TEST (ComplexFft, transformsByTheSignAndScaleOfTheModel)
{
    const std::size_t n = 64;
    std::vector<std::complex<double>> data (n);
    for (std::size_t i = 0; i < n; ++i)
        data[i] = { std::sin (0.3 * i) + 0.1 * i, std::cos (1.7 * i) };
    auto spectrum = data;
    complexFft (spectrum, false);
    for (const std::size_t k : { 0u, 1u, 5u, 33u, 63u })
    {
        std::complex<double> direct = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            direct += data[i] * std::polar (1.0, -2.0 * std::numbers::pi * static_cast<double> (k * i) / n);
        EXPECT_NEAR (std::abs (spectrum[k] - direct), 0.0, 1e-11) << k;
    }
    complexFft (spectrum, true);
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_NEAR (std::abs (spectrum[i] - data[i]), 0.0, 1e-13) << i;
}

TEST (FractionalDelay, movesAnImpulseByWholeAndHalfSamples)
{
    const std::vector<double> impulse { 1.0, 0.0, 0.0, 0.0 };
    const auto one = fractionalDelay (impulse, 1.0 / 48000.0);
    ASSERT_EQ (one.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR (one[i], i == 1 ? 1.0 : 0.0, 1e-12) << i;

    const auto half = fractionalDelay (impulse, 0.5 / 48000.0);
    EXPECT_GT (half[0], 0.3);
    EXPECT_GT (half[1], 0.3);
    EXPECT_NEAR (half[0], half[1], 1e-12);

    // A negative delay moves the response earlier, circularly over the padded length.
    const std::vector<double> later { 0.0, 0.0, 1.0, 0.0 };
    const auto earlier = fractionalDelay (later, -2.0 / 48000.0);
    EXPECT_NEAR (earlier[0], 1.0, 1e-12);

    EXPECT_EQ (fractionalDelay (impulse, 1e-13), impulse);
    EXPECT_TRUE (fractionalDelay ({}, 1.0 / 48000.0).empty());
}

TEST (BandLevel, measuresTheBinsFrom500HzTo2kHz)
{
    const std::uint32_t n = 16384;
    struct Case
    {
        std::uint32_t bin;
        bool counted;
    };
    for (const Case c : { Case { 169, false }, Case { 170, true }, Case { 400, true }, Case { 682, true }, Case { 683, false } })
    {
        std::vector<double> tone (n);
        for (std::uint32_t i = 0; i < n; ++i)
            tone[i] = std::cos (2.0 * std::numbers::pi * c.bin * i / n);
        EXPECT_NEAR (bandLevel (n, tone), c.counted ? n / 2.0 : 0.0, 1e-6) << c.bin;
    }

    // Only the first N samples count; a shorter response is zero-padded.
    std::vector<double> longer (2 * n, 0.0);
    longer[n] = 1.0;
    EXPECT_NEAR (bandLevel (n, longer), 1e-15, 1e-15);
    EXPECT_NEAR (bandLevel (n, { 1.0 }), std::sqrt (682.0 - 170.0 + 1.0), 1e-9);
}

TEST (BesselJ1, agreesWithItsSeriesZerosAndAsymptote)
{
    // The power series at small arguments, in long double.
    for (const double x : { 0.0, 1e-7, 0.5, 1.9, 2.1, 3.7, 7.9, 8.1, 15.3 })
    {
        long double term = x / 2.0L, sum = term;
        for (int k = 1; k < 80; ++k)
        {
            term *= -(x / 2.0L) * (x / 2.0L) / (static_cast<long double> (k) * (k + 1));
            sum += term;
        }
        EXPECT_NEAR (besselJ1 (x), static_cast<double> (sum), 1e-13) << x;
        EXPECT_EQ (besselJ1 (-x), -besselJ1 (x));
    }
    // The first zeros of J1.
    for (const double zero : { 3.8317059702075123, 7.0155866698156187, 10.173468135062722, 13.323691936314223 })
        EXPECT_NEAR (besselJ1 (zero), 0.0, 1e-14) << zero;
    // Far out, where the table ends and Hankel's expansion takes over, both agree with the
    // leading asymptote closely and with each other across the seam.
    EXPECT_NEAR (besselJ1 (64.0 - 1e-12), besselJ1 (64.0), 1e-13);
    for (const double x : { 200.0, 1000.0 })
        EXPECT_NEAR (besselJ1 (x), std::sqrt (2.0 / (std::numbers::pi * x)) * std::cos (x - 0.75 * std::numbers::pi), 0.5 / x) << x;
}
