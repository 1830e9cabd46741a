#include "chain/Compressor.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using kestrune::testing::ScopedAllocationCounter;
using kestruneamp::Compressor;
using kestruneamp::CompressorCore;

namespace
{
Compressor::Settings curveSettings (int mode, double threshold, double ratio, double knee, double range)
{
    Compressor::Settings s;
    s.curveMode = mode;
    s.threshold = threshold;
    s.ratio = ratio;
    s.knee = knee;
    s.range = range;
    return s;
}

Compressor::Curve retimedCurve (const Compressor::Settings& s)
{
    Compressor::Detector d;
    d.requested = s;
    d.retime();
    return d.curve;
}
} // namespace

TEST (CompressorCore, gainComputerFollowsItsCurves)
{
    struct Case
    {
        int mode;
        double threshold, ratio, knee, range, level, gainDb;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        // Compress above -20 dB, ratio 4, 8 dB knee.
        { 0, -20, 4, 8, 60, -30, 0 },
        { 0, -20, 4, 8, 60, -24, 0 },
        { 0, -20, 4, 8, 60, -20, -0.75 },
        { 0, -20, 4, 8, 60, -16, -3 },
        { 0, -20, 4, 8, 60, -10, -7.5 },
        { 0, -20, 4, 0, 60, -19, -0.75 },
        // Raise and expand below the threshold.
        { 1, -20, 4, 0, 60, -30, 7.5 },
        { 2, -20, 4, 0, 60, -30, -30 },
        { 2, -20, 4, 0, 60, -60, -60 },
        { 7, -20, 4, 0, 60, -60, 0 },
        // Invalid values: a neutral curve, a range of 0 (no gain), a range clamped to 400.
        { 0, nan, 4, 8, 60, 0, 0 },
        { 0, -20, 1, 8, 60, 0, 0 },
        { 0, -20, 4, 8, -5, 0, 0 },
        { 0, -20, 4, 8, nan, 0, 0 },
        { 2, 0, 100, 0, 1000, -10, -400 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (retimedCurve (curveSettings (c.mode, c.threshold, c.ratio, c.knee, c.range)).gainDb (c.level), c.gainDb, 1e-12)
            << c.mode << " " << c.threshold << " " << c.ratio << " " << c.knee << " " << c.range << " " << c.level;
}

TEST (CompressorCore, derivesItsTimingAndMakeUp)
{
    CompressorCore core;
    core.prepare (48000.0);
    auto s = curveSettings (0, -20, 4, 0, 60);
    s.attack = 10.0;
    s.release = 0.0;
    s.autoMakeUp = true;
    s.lookahead = 5.0;
    core.applySettings (s);
    EXPECT_FLOAT_EQ (core.detector().attackCoefficient, static_cast<float> (std::exp (-1.0 / 480.0)));
    EXPECT_EQ (core.detector().releaseCoefficient, 0.0f);
    EXPECT_FLOAT_EQ (core.detector().averageCoefficient, static_cast<float> (std::exp (-1.0 / 480.0)));
    EXPECT_EQ (core.lookaheadSamples(), 0); // the compressor keeps no look-ahead line
    EXPECT_DOUBLE_EQ (core.makeUpTarget(), 7.5);

    // Preparation applied the first record at once; later changes ramp over 30 ms.
    EXPECT_DOUBLE_EQ (core.makeUpCurrent(), 0.0);
    std::vector<float> key (1439, 0.0f), signal (1439, 0.0f), trace (1439);
    core.run (key.data(), signal.data(), trace.data(), 1439);
    EXPECT_NEAR (core.makeUpCurrent(), 7.5 - 7.5 / 1440.0, 1e-9);
    core.run (key.data(), signal.data(), trace.data(), 1);
    EXPECT_EQ (core.makeUpCurrent(), 7.5);

    CompressorCore fresh;
    fresh.applySettings (s); // before any preparation: snapped
    EXPECT_DOUBLE_EQ (fresh.makeUpCurrent(), 7.5);

    // Peak mode has no pre-average; switching keeps the level, squared or rooted.
    s.detectorMode = 0;
    core.applySettings (s);
    EXPECT_EQ (core.detector().averageCoefficient, 0.0f);
}
