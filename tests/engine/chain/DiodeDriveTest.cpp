#include "chain/DiodeDrive.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using kestrune::testing::ScopedAllocationCounter;
using kestruneamp::DiodeDrive;

namespace
{
struct Drive : DiodeDrive
{
    Drive (float gain, float tone, float volume, double rate = 48000.0)
    {
        prepare (rate);
        setTargets (gain, tone, volume);
        prime();
    }
};
} // namespace

TEST (DiodeDrive, oversamplesByEightFourOrTwo)
{
    struct Case
    {
        double rate;
        int factor;
    };
    for (const auto& c : { Case { 44100, 8 }, Case { 48000, 8 }, Case { 88200, 4 }, Case { 96000, 4 }, Case { 176400, 2 },
                           Case { 192000, 2 }, Case { 0, 8 } })
    {
        DiodeDrive d;
        d.prepare (c.rate);
        EXPECT_TRUE (d.isPrepared());
        EXPECT_EQ (d.factor(), c.factor) << c.rate;
        EXPECT_EQ (d.latency(), 63);
    }
}

TEST (DiodeDrive, designsGainToneAndLevelFromItsKnobs)
{
    Drive low (0.0f, 5.0f, 0.0f), high (10.0f, 5.0f, 0.0f);
    EXPECT_NEAR (low.feedbackResistance(), 34850.0, 5.0);
    EXPECT_NEAR (high.feedbackResistance(), 368600.0, 100.0);
    EXPECT_NEAR (high.feedbackCornerHz(), 8466.0, 2.0);
    EXPECT_NEAR (low.outputLevel(), std::pow (10.0, -11.47 / 20.0), 1e-12);
    EXPECT_NEAR (high.outputLevel(), std::pow (10.0, -18.76 / 20.0), 1e-12);
    EXPECT_NEAR (high.outputLevel(), 0.115, 0.001);
    EXPECT_FALSE (low.isToneActive());

    struct Tone
    {
        float knob;
        double db;
    };
    for (const auto& t : { Tone { 0.0f, -4.6 }, Tone { 10.0f, 13.5 }, Tone { 3.5f, -0.85 } })
    {
        Drive d (5.0f, t.knob, 0.0f);
        EXPECT_NEAR (20.0 * std::log10 (d.toneBlendGain()), t.db, 1e-9) << t.knob;
        EXPECT_TRUE (d.isToneActive());
    }

    EXPECT_NEAR (Drive (5.0f, 5.0f, 20.0f).smoothedVolumeDb(), 12.0, 0.0);
    EXPECT_NEAR (Drive (5.0f, 5.0f, -30.0f).smoothedVolumeDb(), -12.0, 0.0);
    for (int k = 0; k <= 10; ++k)
        EXPECT_NEAR (DiodeDrive::levelCurve (k), DiodeDrive::levelDb[static_cast<std::size_t> (k)], 1e-12) << k;
}

TEST (DiodeDrive, glidesTheGainKnobOverTwentyMilliseconds)
{
    Drive d (0.0f, 5.0f, 0.0f);
    d.setTargets (10.0f, 5.0f, 0.0f);
    std::vector<float> x (64, 0.0f);
    int chunks = 0;
    while (d.currentGain() < 10.0f && chunks < 100)
    {
        d.process (x.data(), 64);
        ++chunks;
    }
    EXPECT_EQ (chunks, 15); // 960 samples
}

TEST (DiodeDrive, solvesTheDiodePairWithinItsBracket)
{
    EXPECT_EQ (DiodeDrive::solveDiode (0.0, 50000.0, 0.3), 0.0);
    // Small currents: the resistor alone.
    EXPECT_NEAR (DiodeDrive::solveDiode (1e-7, 50000.0, 0.0), 5e-3, 5e-5);
    for (double i : { 1e-4, -1e-4, 1e-3, -3e-3 })
    {
        double v = 0.0;
        for (int k = 0; k < 20; ++k)
            v = DiodeDrive::solveDiode (i, 368600.0, v);
        const double diodes = 0.0452892 * std::asinh (i / 5.04e-9);
        EXPECT_NEAR (v, diodes, 0.01) << i;
        EXPECT_LE (std::fabs (v), std::fabs (i * 368600.0));
        EXPECT_EQ (std::signbit (v), std::signbit (i));
    }
}

TEST (DiodeDrive, staysWithinItsCeilingWhateverComesIn)
{
    Drive d (10.0f, 10.0f, 12.0f);
    std::vector<float> x (4096);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float> (50.0 * std::sin (0.05 * static_cast<double> (i)));
    x[100] = std::numeric_limits<float>::quiet_NaN();
    x[200] = std::numeric_limits<float>::infinity();
    for (int n : { 1, 63, 64, 65, 1000 })
    {
        std::vector<float> chunk (x.begin(), x.begin() + n);
        ScopedAllocationCounter counter;
        d.process (chunk.data(), n);
        EXPECT_EQ (counter.count(), 0);
    }
    d.process (x.data(), static_cast<int> (x.size()));
    float peak = 0.0f;
    for (float v : x)
    {
        ASSERT_TRUE (std::isfinite (v));
        peak = std::max (peak, std::fabs (v));
    }
    EXPECT_LE (peak, 0.891250908f);
    EXPECT_GT (peak, 0.5f);
}
