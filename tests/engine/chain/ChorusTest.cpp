#include "chain/Chorus.h"
#include "chain/ChorusView.h"

#include "AllocationCounter.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using kestrune::testing::ScopedAllocationCounter;
using kestruneamp::Chorus;
using kestruneamp::ChorusRefresh;
using kestruneamp::ChorusView;

namespace
{
constexpr double sampleRate48k = 48000.0;
constexpr int block = 256;

struct PreparedChorus : Chorus
{
    explicit PreparedChorus (int channels = 2) { prepare (sampleRate48k, block, channels); }
};

std::vector<float> sine (int n, double hz, int offset = 0)
{
    return kestrune::testing::sine (n, hz, 0.5, sampleRate48k, offset);
}

// Runs n samples of a sine through both channels; returns channel 0 and 1 outputs.
std::pair<std::vector<float>, std::vector<float>> run (Chorus& chorus, int n, double hz, int channels = 2)
{
    std::vector<float> out0, out1;
    for (int done = 0; done < n; done += block)
    {
        auto a = sine (block, hz, done), b = a;
        float* ch[] = { a.data(), b.data() };
        ScopedAllocationCounter counter;
        EXPECT_TRUE (chorus.process (ch, channels, block));
        EXPECT_EQ (counter.count(), 0);
        out0.insert (out0.end(), a.begin(), a.end());
        out1.insert (out1.end(), b.begin(), b.end());
    }
    return { out0, out1 };
}

// The level of what the chorus added, against the input.
double differenceDb (const std::vector<float>& out, double hz, std::size_t from)
{
    const auto in = sine (static_cast<int> (out.size()), hz);
    std::vector<float> added (out.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        added[i] = out[i] - in[i];
    return kestrune::testing::levelRatioDb (in, added, from);
}
} // namespace

TEST (Chorus, mapsTheKnobToMixAndDepth)
{
    struct Case
    {
        float amount, mix, depthMs;
    };
    for (const auto& c : { Case { 0.5f, 0.5f, 1.5f }, Case { 1.0f, 1.0f, 3.0f }, Case { 0.0f, 0.0f, 0.0f }, Case { 2.0f, 1.0f, 3.0f } })
    {
        PreparedChorus chorus;
        ChorusRefresh refresh;
        EXPECT_EQ (refresh.apply (chorus, c.amount, 0.8f, 400.0f), c.amount > 0.0f);
        EXPECT_EQ (chorus.settings().mix, c.mix);
        EXPECT_EQ (chorus.settings().depthMs, c.depthMs);
        EXPECT_EQ (chorus.settings().baseDelayMs, 8.0f);
    }
    PreparedChorus chorus;
    ChorusRefresh refresh;
    refresh.apply (chorus, 0.5f, 0.0f, 50.0f);
    EXPECT_EQ (chorus.settings().rateHz, 0.05f);
    EXPECT_EQ (chorus.settings().crossoverHz, 100.0f);
    refresh.apply (chorus, std::numeric_limits<float>::quiet_NaN(), 20.0f, 5000.0f);
    EXPECT_EQ (chorus.settings().mix, 0.5f); // a non-finite amount keeps the mix
    EXPECT_EQ (chorus.settings().rateHz, 10.0f);
    EXPECT_EQ (chorus.settings().crossoverHz, 1000.0f);
    EXPECT_EQ (chorus.ringSize(), 2048);
}

TEST (Chorus, leavesTheLowsAndChorusesTheHighs)
{
    for (auto [hz, maxDb, minDb] : { std::tuple { 40.0, -30.0, -200.0 }, std::tuple { 3000.0, 0.0, -10.0 } })
    {
        PreparedChorus chorus;
        ChorusRefresh refresh;
        refresh.apply (chorus, 1.0f, 1.0f, 300.0f);
        const auto [out, ignored] = run (chorus, 24000, hz);
        const double db = differenceDb (out, hz, 4800);
        EXPECT_LT (db, maxDb) << hz;
        EXPECT_GT (db, minDb) << hz;
    }
}

TEST (Chorus, modulatesTheTwoChannelsInQuadrature)
{
    PreparedChorus chorus;
    ChorusRefresh refresh;
    refresh.apply (chorus, 1.0f, 2.0f, 100.0f);
    const auto [left, right] = run (chorus, 12000, 2000.0);
    double diff = 0.0;
    for (std::size_t i = 2400; i < left.size(); ++i)
        diff += std::fabs (left[i] - right[i]);
    EXPECT_GT (diff, 10.0);
}

TEST (Chorus, fadesOutThenCostsNothingAndRestartsFromSilence)
{
    PreparedChorus chorus;
    ChorusRefresh refresh;
    refresh.apply (chorus, 1.0f, 1.0f, 300.0f);
    run (chorus, 4800, 3000.0);
    EXPECT_FALSE (chorus.isIdle());

    refresh.apply (chorus, 0.0f, 1.0f, 300.0f);
    run (chorus, 768, 3000.0);
    EXPECT_FALSE (chorus.isIdle());
    run (chorus, 256, 3000.0); // 20 ms of mix ramp are over
    EXPECT_TRUE (chorus.isIdle());
    const auto input = sine (block, 3000.0);
    auto x = input;
    float* ch[] = { x.data(), x.data() };
    EXPECT_TRUE (chorus.process (ch, 1, block));
    EXPECT_EQ (x, input);

    refresh.apply (chorus, 1.0f, 1.0f, 300.0f);
    auto y = input;
    float* yc[] = { y.data() };
    EXPECT_TRUE (chorus.process (yc, 1, block));
    EXPECT_FALSE (chorus.isIdle());
    // Cleared delay lines: nothing of the old signal comes back in the first 8 ms.
    for (int i = 0; i < 200; ++i)
        EXPECT_NEAR (y[static_cast<std::size_t> (i)], input[static_cast<std::size_t> (i)], 1e-6) << i;
}

TEST (Chorus, restartsFromIdleAsAFreshChorusWithItsLfoAtPhaseZero)
{
    PreparedChorus chorus;
    ChorusRefresh refresh;
    refresh.apply (chorus, 1.0f, 1.3f, 300.0f);
    run (chorus, 4800, 3000.0);
    refresh.apply (chorus, 0.0f, 1.3f, 300.0f);
    run (chorus, 2048, 3000.0); // the 20 ms mix ramp, then idle calls
    ASSERT_TRUE (chorus.isIdle());
    EXPECT_GT (chorus.lfoPhase(), 0.0);

    PreparedChorus fresh;
    ChorusRefresh freshRefresh;
    freshRefresh.apply (fresh, 1.0f, 1.3f, 300.0f);
    refresh.apply (chorus, 1.0f, 1.3f, 300.0f);
    const auto restarted = run (chorus, 2560, 3000.0);
    const auto expected = run (fresh, 2560, 3000.0);
    EXPECT_EQ (chorus.lfoPhase(), fresh.lfoPhase());
    EXPECT_NEAR (chorus.lfoPhase(), 2560 * static_cast<double> (1.3f) / sampleRate48k, 1e-12);
    EXPECT_EQ (restarted, expected);
}

TEST (Chorus, refusesBadCallsAndKeepsTimeWithoutChannels)
{
    PreparedChorus mono (1);
    float x = 0.0f;
    float* ch[] = { &x, &x };
    EXPECT_FALSE (mono.process (ch, 2, 1));
    EXPECT_FALSE (mono.process (nullptr, 1, 1));
    EXPECT_TRUE (mono.process (nullptr, 1, 0));
    Chorus unprepared;
    EXPECT_FALSE (unprepared.process (ch, 1, 1));

    ChorusRefresh refresh;
    refresh.apply (mono, 1.0f, 1.0f, 300.0f);
    mono.process (nullptr, 0, 1000);
    EXPECT_NEAR (mono.lfoPhase(), 1000.0 / 48000.0, 1e-12);
}

TEST (ChorusView, followsTheAudibleLfo)
{
    PreparedChorus chorus;
    ChorusView view;
    view.prepare (sampleRate48k);
    ChorusRefresh refresh;
    refresh.apply (chorus, 1.0f, 0.5f, 300.0f);
    run (chorus, 2400, 1000.0);
    view.advance (false, 2400, false, 1.0f, 0.5f); // the view follows while the picture is closed
    ASSERT_GT (view.currentPhase(), 0.0);

    // A rate change: both smooth it the same way, sample by sample or frame by frame.
    PreparedChorus fresh;
    ChorusRefresh r2;
    r2.apply (fresh, 1.0f, 0.5f, 300.0f);
    view.advance (true, 1, true, 1.0f, 0.5f); // restarts the view from an idle chorus
    std::vector<float> a (1), b (1);
    float* one[] = { a.data(), b.data() };
    fresh.process (one, 2, 1);
    r2.apply (fresh, 1.0f, 7.0f, 300.0f);
    for (int k = 0; k < 40; ++k)
    {
        std::vector<float> x (block, 0.0f), y (block, 0.0f);
        float* ch[] = { x.data(), y.data() };
        fresh.process (ch, 2, block);
        ScopedAllocationCounter counter;
        view.advance (fresh.isIdle(), block, true, 1.0f, 7.0f);
        EXPECT_EQ (counter.count(), 0);
    }
    EXPECT_NEAR (view.currentPhase(), fresh.lfoPhase(), 1e-9);
    EXPECT_EQ (view.writeCount(), (1 + 40 * block) / 240);
    EXPECT_FALSE (view.entry (0).continuing);
    EXPECT_TRUE (view.entry (1).continuing);
    EXPECT_EQ (view.entry (1).sequence, 2);
}
