#include "capture/BiquadChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

using wendmark::rigplayer::BiquadChain;
using wendmark::rigplayer::designButterworth;

namespace
{
double magnitudeOf (const BiquadChain& chain, double f, double fs)
{
    const auto z = std::polar (1.0, -2.0 * std::numbers::pi * f / fs); // z^-1
    std::complex<double> h = 1.0;
    for (int s = 0; s < chain.count; ++s)
    {
        const auto& c = chain.sections[static_cast<std::size_t> (s)];
        h *= (c.b0 + c.b1 * z + c.b2 * z * z) / (1.0 + c.a1 * z + c.a2 * z * z);
    }
    return std::abs (h);
}

// The bilinear Butterworth: 1 / sqrt(1 + r^(2N)), r the ratio of the prewarped frequencies.
double analytic (bool highPass, int order, double hz, double f, double fs)
{
    const double r = std::tan (std::numbers::pi * f / fs) / std::tan (std::numbers::pi * hz / fs);
    const double x = highPass ? 1.0 / r : r;
    return 1.0 / std::sqrt (1.0 + std::pow (x, 2.0 * order));
}
} // namespace

TEST (BiquadChain, everyOrderFollowsTheButterworthMagnitude)
{
    for (const bool highPass : { true, false })
        for (int order = 1; order <= 8; ++order)
            for (const double fs : { 44100.0, 48000.0, 96000.0 })
            {
                const double hz = highPass ? 80.0 : 5000.0;
                BiquadChain chain;
                designButterworth (chain, highPass, order, hz, fs);
                ASSERT_EQ (chain.count, (order + 1) / 2);
                for (const double f : { 20.0, 40.0, 80.0, 160.0, 1000.0, 5000.0, 10000.0 })
                    EXPECT_NEAR (magnitudeOf (chain, f, fs), analytic (highPass, order, hz, f, fs), 1e-9)
                        << (highPass ? "high" : "low") << "-pass order " << order << " at " << f << " Hz, fs " << fs;
                EXPECT_NEAR (20.0 * std::log10 (magnitudeOf (chain, hz, fs)), -3.0103, 1e-3);
            }
}

TEST (BiquadChain, designInputsOutsideTheRangeSwitchTheFilterOff)
{
    struct Case
    {
        bool highPass;
        int order;
        double hz, fs;
        int count;
    };
    const Case cases[] = {
        { true, 3, 80.0, 48000.0, 2 },     // one second-order and one first-order section
        { false, 2, 22000.0, 48000.0, 0 }, // a low-pass at or above 0.45 of the rate is off
        { true, 2, 23000.0, 48000.0, 1 },  // a high-pass there is designed at 0.45 of the rate
        { true, 0, 80.0, 48000.0, 0 },
        { true, 9, 80.0, 48000.0, 0 },
        { false, 2, 0.0, 48000.0, 0 },
        { false, 2, 100.0, 0.0, 0 },
        { false, 2, std::nan (""), 48000.0, 0 },
    };
    for (const auto& c : cases)
    {
        BiquadChain chain;
        chain.count = 3;
        designButterworth (chain, c.highPass, c.order, c.hz, c.fs);
        EXPECT_EQ (chain.count, c.count) << c.order << " at " << c.hz;
    }
    BiquadChain clamped;
    designButterworth (clamped, true, 2, 23000.0, 48000.0);
    EXPECT_NEAR (magnitudeOf (clamped, 0.45 * 48000.0, 48000.0), std::sqrt (0.5), 1e-9);
}

TEST (BiquadChain, aNonFiniteStateIsDroppedAfterItsPieceOf64Samples)
{
    BiquadChain chain;
    designButterworth (chain, true, 4, 80.0, 48000.0);
    std::vector<float> x (256, 0.25f);
    x[10] = std::numeric_limits<float>::quiet_NaN();
    chain.run (0, x.data(), 256);
    EXPECT_TRUE (std::isnan (x[63]));
    for (int k = 64; k < 256; ++k)
        ASSERT_TRUE (std::isfinite (x[static_cast<std::size_t> (k)])) << k;
}
