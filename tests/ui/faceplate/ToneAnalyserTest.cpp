#include "faceplate/ToneAnalyser.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using kestruneamp::ToneAnalyser;

namespace
{
// A full-scale sine at 1 kHz in the 16,384-sample frame.
void fillSine (ToneAnalyser& t, double amplitude)
{
    for (int i = 0; i < ToneAnalyser::inputSize; ++i)
        t.input[static_cast<std::size_t> (i)] = static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * 1000.0 * i / 48000.0));
}

// The strongest bin's power of a segment and the band power around it.
double bandPower (const ToneAnalyser& t, int s, double hz)
{
    const int bin = static_cast<int> (std::lround (hz * t.segment (s).size / 48000.0));
    return t.smoothedPrefix (s, bin + 4) - t.smoothedPrefix (s, bin - 3);
}
} // namespace

TEST (ToneAnalyser, preparesTheFinestSegmentsFirstWithTheirOwnOffsets)
{
    ToneAnalyser t;
    ASSERT_EQ (t.segmentCount(), 3);
    EXPECT_EQ (t.segment (0).size, 16384);
    EXPECT_EQ (t.segment (1).size, 4096);
    EXPECT_EQ (t.segment (2).size, 1024);
    EXPECT_EQ (t.segment (1).binOffset, 8193);
    EXPECT_EQ (t.segment (2).prefixOffset, 8194 + 2050);
    EXPECT_NEAR (t.segment (0).noiseBandwidth, 1.5, 1e-3); // Hann

    t.prepareOrders ({ 20, 3, 14 }); // clamped: 14 and 8
    ASSERT_EQ (t.segmentCount(), 2);
    EXPECT_EQ (t.segment (1).size, 256);
    EXPECT_EQ (t.prepareCount(), 2);
}

TEST (ToneAnalyser, theFirstFrameShowsAtFullLevelAndEverySegmentAgrees)
{
    ToneAnalyser t;
    fillSine (t, 1.0);
    {
        kestrune::testing::ScopedAllocationCounter counter;
        t.analyse (14);
        EXPECT_EQ (counter.count(), 0);
    }
    // The power scale makes a full-scale sine's band power 1 (0 dB) in each resolution.
    for (int s = 0; s < 3; ++s)
        EXPECT_NEAR (bandPower (t, s, 1000.0), 1.0, 0.01) << s;

    fillSine (t, 0.0);
    t.analyse (14);
    EXPECT_NEAR (bandPower (t, 0, 1000.0), 0.75, 0.01) << "later frames blend by 0.25";
}

TEST (ToneAnalyser, idleTicksLetThePeakFallAndHalveTheSpectrumFromTheSixteenthOn)
{
    ToneAnalyser t;
    fillSine (t, 1.0);
    t.analyse (14);
    const int bin = 1000 * 16384 / 48000 + 1;
    const double level = t.smoothedPower (0, bin), peakLevel = t.peakPower (0, bin);
    for (int tick = 1; tick <= 15; ++tick)
        t.idleTick();
    EXPECT_EQ (t.smoothedPower (0, bin), level) << "fifteen ticks hold the spectrum";
    EXPECT_NEAR (10.0 * std::log10 (t.peakPower (0, bin) / peakLevel), -12.0, 1e-5);
    t.idleTick();
    EXPECT_EQ (t.smoothedPower (0, bin), level * 0.5);
    t.idleTick();
    EXPECT_EQ (t.smoothedPower (0, bin), level * 0.25);
    EXPECT_EQ (t.idleTicks(), 16);
}
