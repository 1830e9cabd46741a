#include "chain/Compressor.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using kestrune::testing::ScopedAllocationCounter;
using kestruneamp::CompHistory;
using kestruneamp::Compressor;
using kestruneamp::MixRamp;

namespace
{
constexpr double rate48k = 48000.0;
constexpr int block = 256;

struct Comp : Compressor
{
    Comp() { prepare (block, rate48k); }
};

struct Args
{
    int attack = Compressor::attackMedium;
    int release = Compressor::releaseSlow;
    double amount = 1.0;
    double threshold = -30.0;
    double ratio = 4.0;
    int character = Compressor::smooth;
};

// Runs n samples of a 1 kHz sine of the given amplitude; returns the output.
std::vector<float> run (Compressor& comp, int n, double amplitude, const Args& a, std::vector<float>* input = nullptr)
{
    std::vector<float> out;
    for (int done = 0; done < n; done += block)
    {
        const int m = std::min (block, n - done);
        std::vector<float> x (static_cast<std::size_t> (m));
        for (int i = 0; i < m; ++i)
            x[static_cast<std::size_t> (i)] = static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * 1000.0 * (done + i) / rate48k));
        if (input != nullptr)
            input->insert (input->end(), x.begin(), x.end());
        ScopedAllocationCounter counter;
        comp.process (x.data(), m, MixRamp {}, a.attack, a.release, a.amount, a.threshold, a.ratio, a.character);
        EXPECT_EQ (counter.count(), 0);
        out.insert (out.end(), x.begin(), x.end());
    }
    return out;
}
} // namespace

TEST (Compressor, reachesTheStaticCurveForEveryCharacter)
{
    // A sine at half scale: peak -6.02 dBFS, RMS -9.03 dBFS; threshold -30, ratio 4. RMS
    // characters ("Smooth", "Opto") see the RMS level, the others the peaks.
    struct Case
    {
        int character;
        double levelDb;
        double tolerance;
    };
    const Case cases[] = {
        { Compressor::smooth, -9.03, 0.3 },
        { Compressor::punchy, -6.02, 1.0 },
        { Compressor::opto, -9.03, 0.5 },
        { Compressor::fet, -6.02, 0.6 },
        { Compressor::squash, -6.02, 1.0 },
    };
    for (const auto& c : cases)
    {
        Comp comp;
        Args a;
        a.character = c.character;
        run (comp, 96000, 0.5, a);
        const double expected = -0.75 * (c.levelDb + 30.0);
        EXPECT_NEAR (comp.gainReductionDb(), expected, c.tolerance) << c.character;
    }
}

TEST (Compressor, clampsThresholdAndRatio)
{
    struct Case
    {
        double threshold, ratio, thresholdUsed, ratioUsed;
    };
    for (const auto& c : { Case { 6.0, 20.0, 0.0, 10.0 }, Case { -60.0, 1.0, -48.0, 1.5 }, Case { -12.0, 3.0, -12.0, 3.0 } })
    {
        Comp comp;
        Args a;
        a.threshold = c.threshold;
        a.ratio = c.ratio;
        run (comp, block, 0.1, a);
        EXPECT_EQ (comp.currentThreshold(), c.thresholdUsed);
        EXPECT_EQ (comp.currentRatio(), c.ratioUsed);

        a.threshold = a.ratio = std::numeric_limits<double>::quiet_NaN(); // keeps the previous targets
        run (comp, block, 0.1, a);
        EXPECT_EQ (comp.currentThreshold(), c.thresholdUsed);
        EXPECT_EQ (comp.currentRatio(), c.ratioUsed);
    }
}

TEST (Compressor, glidesTheThresholdAcrossItsRangeInTwentyMilliseconds)
{
    Comp comp;
    EXPECT_EQ (comp.controlPeriod(), 48);
    Args a;
    a.threshold = 0.0;
    run (comp, 48, 0.1, a);
    EXPECT_EQ (comp.currentThreshold(), 0.0);
    a.threshold = -48.0;
    run (comp, 912, 0.1, a); // 19 control ticks of 2.4 dB
    EXPECT_NEAR (comp.currentThreshold(), -45.6, 1e-9);
    run (comp, 48, 0.1, a);
    EXPECT_EQ (comp.currentThreshold(), -48.0);
}

TEST (Compressor, crossfadesCharactersInFifteenMilliseconds)
{
    Comp comp;
    Args a;
    a.character = Compressor::punchy;
    run (comp, 960, 0.3, a);
    EXPECT_EQ (comp.stageBlend(), 0.0);
    a.character = Compressor::fet;
    run (comp, 384, 0.3, a);
    EXPECT_NEAR (comp.stageBlend(), 384.0 / 720.0, 1e-6);
    run (comp, 384, 0.3, a);
    EXPECT_EQ (comp.stageBlend(), 1.0);
}

TEST (Compressor, autoReleaseTurnsSlowUnderSustainedReduction)
{
    Comp comp;
    Args a;
    a.release = Compressor::releaseAuto;
    run (comp, 4800, 0.01, a);
    EXPECT_NEAR (comp.feedForward().detector().releaseMs, 80.0, 1.0);
    run (comp, 144000, 0.9, a);
    EXPECT_NEAR (comp.feedForward().detector().releaseMs, 400.0, 1.0); // re-applied on a 1 ms change
}

TEST (Compressor, staysDryUntilThirtyMillisecondsPlusThreeAttacksThenFadesIn)
{
    Comp comp;
    Args a;
    a.attack = Compressor::attackSlow; // 30 ms: dry for 120 ms, 5,760 samples
    std::vector<float> input;
    const auto out = run (comp, 8000, 0.5, a, &input);
    for (int i = 0; i < 5760; ++i)
        ASSERT_EQ (out[static_cast<std::size_t> (i)], input[static_cast<std::size_t> (i)]) << i;
    EXPECT_NE (out[6000], input[6000]);
}

TEST (Compressor, amountZeroLeavesTheSignalAlone)
{
    Comp comp;
    Args a;
    a.amount = 0.0;
    std::vector<float> input;
    const auto out = run (comp, 4800, 0.9, a, &input);
    EXPECT_EQ (out, input);
    EXPECT_EQ (comp.gainReductionDb(), 0.0f);
    EXPECT_FALSE (comp.isActive());

    // Turned on, then off: the amount glides out over 20 ms, then everything is cleared.
    a.amount = 1.0;
    run (comp, 9600, 0.9, a);
    EXPECT_LT (comp.gainReductionDb(), -10.0f);
    a.amount = 0.0;
    run (comp, 960 + block, 0.9, a);
    EXPECT_FALSE (comp.isActive());
    EXPECT_EQ (comp.gainReductionDb(), 0.0f);
}

TEST (Compressor, refusesCallsItCannotServe)
{
    Compressor unprepared;
    unprepared.prepare (block, 0.0);
    EXPECT_FALSE (unprepared.isPrepared());
    EXPECT_EQ (unprepared.controlPeriod(), 48); // 48 kHz constants

    Comp comp;
    std::vector<float> x (block + 1, 0.5f);
    const auto before = x;
    comp.process (x.data(), block + 1, MixRamp {}, 1, 2, 1.0, -30.0, 4.0, 0);
    comp.process (nullptr, block, MixRamp {}, 1, 2, 1.0, -30.0, 4.0, 0);
    unprepared.process (x.data(), block, MixRamp {}, 1, 2, 1.0, -30.0, 4.0, 0);
    EXPECT_EQ (x, before);
}

TEST (Compressor, fillsItsHistoryOnlyWhileSomethingHappens)
{
    CompHistory history;
    history.prepare (rate48k);
    Comp comp;
    comp.history = &history;
    Args a;
    run (comp, 48000, 0.0, a); // silence since prepare: nothing is written
    EXPECT_EQ (history.writeCount(), 0);

    run (comp, 48000, 0.5, a);
    EXPECT_GE (history.writeCount(), 199);
    EXPECT_EQ (history.column (0).continuing, 0);
    EXPECT_EQ (history.column (1).continuing, 1);
    const auto last = history.column (history.writeCount() - 1);
    EXPECT_LT (last.gainReduction, -10.0f);
    EXPECT_NEAR (last.dry, 0.5f * std::sqrt (0.5f), 0.02f); // RMS levels for "Smooth"

    // Back to silence: 40 quiet columns are still written, then the history stops growing.
    const int before = history.writeCount();
    run (comp, 288000, 0.0, a); // the slow release lets go within six seconds
    const int grown = history.writeCount() - before;
    EXPECT_GT (grown, 40);
    EXPECT_LT (grown, 1200);
    run (comp, 4800, 0.0, a);
    EXPECT_EQ (history.writeCount(), before + grown);
}

TEST (Compressor, colourAddsAThirdHarmonicOnlyForFetAndSquash)
{
    const auto harmonicDb = [] (const std::vector<float>& x, std::size_t from) {
        // Goertzel-style correlation at 1 kHz and 3 kHz.
        double re1 = 0, im1 = 0, re3 = 0, im3 = 0;
        for (std::size_t i = from; i < x.size(); ++i)
        {
            const double w = 2.0 * std::numbers::pi * 1000.0 * static_cast<double> (i) / rate48k;
            re1 += x[i] * std::cos (w);
            im1 += x[i] * std::sin (w);
            re3 += x[i] * std::cos (3.0 * w);
            im3 += x[i] * std::sin (3.0 * w);
        }
        return 10.0 * std::log10 ((re3 * re3 + im3 * im3) / (re1 * re1 + im1 * im1));
    };
    struct Case
    {
        int character;
        bool coloured;
    };
    for (const auto& c : { Case { Compressor::smooth, false }, Case { Compressor::opto, false }, Case { Compressor::fet, true },
                           Case { Compressor::squash, true } })
    {
        Comp comp;
        Args a;
        a.character = c.character;
        a.threshold = -40.0;
        a.ratio = 10.0;
        const auto out = run (comp, 48000, 0.5, a);
        const double db = harmonicDb (out, 24000);
        if (c.coloured)
            EXPECT_GT (db, -50.0) << c.character;
        else
            EXPECT_LT (db, -50.0) << c.character;
    }
}
