#include "chain/Delay.h"

#include "AllocationCounter.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

using kestrune::testing::ScopedAllocationCounter;
using kestruneamp::Delay;

namespace
{
constexpr double sampleRate48k = 48000.0;
constexpr double rate = sampleRate48k;
constexpr int block = 512;
using kestrune::testing::Channels;

Channels silence (int n, int channels = 2)
{
    return kestrune::testing::silence (n, channels);
}

// A delay that repeats its echo once (repeats 0) at full mix through an open loop filter.
struct PreparedDelay : Delay
{
    explicit PreparedDelay (int channels = 2, float timeMs = 350.0f)
    {
        setTime (timeMs);
        setRepeats (0.0f);
        setMix (1.0f);
        setDarkFrequency (16000.0f);
        prepare (sampleRate48k, block, channels);
    }
};

Channels run (Delay& delay, Channels in, bool feed = true, int size = block)
{
    return kestrune::testing::inBlocks (std::move (in), size, [&] (float* const* ch, int c, int n, int) {
        delay.process (ch, c, n, feed);
    });
}

Channels impulse (int n, int channels = 2, float amplitude = 0.1f)
{
    auto x = silence (n, channels);
    for (auto& ch : x)
        ch[0] = amplitude;
    return x;
}

// Index of the largest magnitude in [from, to).
int peakIndex (const std::vector<float>& x, int from, int to)
{
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::fabs (x[static_cast<std::size_t> (i)]) > std::fabs (x[static_cast<std::size_t> (best)]))
            best = i;
    return best;
}

float peakIn (const std::vector<float>& x, int from, int to)
{
    return std::fabs (x[static_cast<std::size_t> (peakIndex (x, from, to))]);
}

// The echo's loop low-pass, |c / (1 - (1 - c) e^-jw)|, in dB.
double loopFilterDb (float coefficient, double hz)
{
    const std::complex<double> z = std::polar (1.0, -2.0 * std::numbers::pi * hz / rate);
    return 20.0 * std::log10 (std::abs (double (coefficient) / (1.0 - (1.0 - coefficient) * z)));
}
} // namespace

TEST (Delay, repeatsEveryDelayTimeAndGlidesToANewTime)
{
    PreparedDelay delay (2);
    delay.setRepeats (0.5f);
    const auto out = run (delay, impulse (40000));
    EXPECT_EQ (peakIndex (out[0], 1, 20000), 16800);
    EXPECT_EQ (peakIndex (out[1], 20000, 40000), 33600);

    // A new time is reached along a 150 ms glide: after 150 ms it has come 63 % of the way.
    delay.setTime (700.0f);
    run (delay, silence (7200));
    EXPECT_NEAR (delay.shownTime(), 350.0 + 350.0 * (1.0 - std::exp (-1.0)), 1.0);
    run (delay, silence (96000));
    EXPECT_NEAR (delay.shownTime(), 700.0f, 0.01f);
}

TEST (Delay, fitsTheLongestTimeInItsLine)
{
    PreparedDelay delay (1, 6100.0f);
    EXPECT_EQ (delay.mainLineLength(), 292808);
    EXPECT_EQ (delay.offsetLineLength(), 1496);
    const auto out = run (delay, impulse (294000, 1), true, 4096);
    EXPECT_EQ (peakIndex (out[0], 1, 294000), 292800);
}

TEST (Delay, estimatesTheTailFromRepeatsTapsAndOffset)
{
    struct Case
    {
        float timeMs, repeats, offsetMs, tailSeconds;
    };
    for (const auto& c : { Case { 350.0f, 0.35f, 0.0f, 2.653f }, Case { 350.0f, 1.0f, -12.0f, 1000000.012f },
                           Case { 500.0f, 0.0f, 20.0f, 0.52f } })
    {
        Delay delay;
        delay.setTime (c.timeMs);
        delay.setRepeats (c.repeats);
        delay.setOffset (c.offsetMs);
        EXPECT_NEAR (delay.tailSeconds(), c.tailSeconds, 0.001f) << c.repeats;
    }
}

TEST (Delay, keepsEchoesAtFullRepeatsAndStaysBoundedForFullScaleInput)
{
    PreparedDelay delay (2, 100.0f);
    delay.setRepeats (1.0f);
    auto burst = silence (240000);
    for (int i = 0; i < 960; ++i)
        burst[0][static_cast<std::size_t> (i)] = burst[1][static_cast<std::size_t> (i)] = static_cast<float> (0.5 * std::sin (2.0 * std::numbers::pi * 100.0 * i / rate));
    const auto echoes = run (delay, burst);
    // Fifty repeats later the note is still there, only softened by the loop's saturation.
    EXPECT_GT (peakIn (echoes[0], 235000, 240000), 0.1f);

    // Full-scale noise into four taps at full feedback: the loop's tanh holds every echo.
    delay.setTap (1, { 0.5f, 1.0f, -1.0f });
    delay.setTap (2, { 0.25f, 1.0f, 1.0f });
    delay.setTap (3, { 0.75f, 1.0f, 0.0f });
    const auto out = run (delay, kestrune::testing::fullScaleNoise (96000, 2));
    float peak = 0.0f;
    for (const auto& ch : out)
        for (float v : ch)
            peak = std::max (peak, std::fabs (v));
    EXPECT_TRUE (std::isfinite (peak));
    EXPECT_LE (peak, 1.0f + 4.0f * std::numbers::sqrt2_v<float> * 0.8334f);
}

TEST (Delay, darkensEveryRepeatWithItsLoopFilter)
{
    for (float darkHz : { 16000.0f, 800.0f })
    {
        for (double hz : { 200.0, 800.0, 3200.0 })
        {
            PreparedDelay delay (1, 300.0f);
            delay.setDarkFrequency (darkHz);
            delay.setRepeats (0.5f);
            auto in = silence (45000, 1);
            const auto tone = kestrune::testing::sine (9600, hz, 0.01, rate);
            std::copy (tone.begin(), tone.end(), in[0].begin());
            const auto out = run (delay, in);
            const std::vector<float> source (tone.begin() + 1600, tone.begin() + 8600);
            const std::vector<float> first (out[0].begin() + 16000, out[0].begin() + 23000);
            const std::vector<float> second (out[0].begin() + 30400, out[0].begin() + 37400);
            const double expected = loopFilterDb (delay.darkCoefficient(), hz);
            EXPECT_NEAR (kestrune::testing::levelRatioDb (source, first, 0), expected, 0.2) << darkHz << " " << hz;
            EXPECT_NEAR (kestrune::testing::levelRatioDb (source, second, 0), 2.0 * expected + 20.0 * std::log10 (0.5), 0.3)
                << darkHz << " " << hz;
        }
    }
}

TEST (Delay, holdsOneSideBackByTheOffsetAndLeavesTheDryAlone)
{
    struct Case
    {
        float offsetMs;
        int left, right;
    };
    for (const auto& c : { Case { 10.0f, 16800, 17280 }, Case { -10.0f, 17280, 16800 }, Case { 0.0f, 16800, 16800 } })
    {
        PreparedDelay delay (2);
        delay.setOffset (c.offsetMs);
        const auto out = run (delay, impulse (20000));
        EXPECT_EQ (out[0][0], 0.1f);
        EXPECT_EQ (out[1][0], 0.1f);
        EXPECT_EQ (peakIndex (out[0], 1, 20000), c.left) << c.offsetMs;
        EXPECT_EQ (peakIndex (out[1], 1, 20000), c.right) << c.offsetMs;
    }
}

TEST (Delay, readsFourTapsAtTheirRatiosLevelsAndPans)
{
    PreparedDelay delay (2, 400.0f);
    delay.setTap (1, { 0.75f, 0.5f, -1.0f });
    delay.setTap (2, { 0.5f, 0.25f, 1.0f });
    delay.setTap (3, { 0.25f, 0.125f, 0.0f });
    const auto out = run (delay, impulse (20000));
    const float unit = peakIn (out[0], 19000, 20000);
    struct Case
    {
        int at;
        float left, right;
    };
    for (const auto& c : { Case { 19200, 1.0f, 1.0f }, Case { 14400, 0.5f * std::numbers::sqrt2_v<float>, 0.0f },
                           Case { 9600, 0.0f, 0.25f * std::numbers::sqrt2_v<float> }, Case { 4800, 0.125f, 0.125f } })
    {
        EXPECT_EQ (peakIndex (c.left > 0.0f ? out[0] : out[1], c.at - 100, c.at + 100), c.at);
        EXPECT_NEAR (peakIn (out[0], c.at - 100, c.at + 100) / unit, c.left, 1e-4f) << c.at;
        EXPECT_NEAR (peakIn (out[1], c.at - 100, c.at + 100) / unit, c.right, 1e-4f) << c.at;
    }
}

TEST (Delay, rampsANewTapLevelOver20MsAndGlidesANewRatio)
{
    PreparedDelay delay (1, 100.0f);
    auto dc = Channels (1, std::vector<float> (12000, 0.1f));
    dc = run (delay, dc); // the line fills with the held level: each tap reads it
    const float line = dc[0].back() - 0.1f;

    delay.setTap (1, { 0.5f, 1.0f, 0.0f });
    const auto out = run (delay, Channels (1, std::vector<float> (2000, 0.1f)));
    for (int j : { 0, 239, 479, 958, 959, 1500 })
    {
        const float tapGain = (out[0][static_cast<std::size_t> (j)] - 0.1f) / line - 1.0f;
        EXPECT_NEAR (tapGain, std::min (1.0f, (j + 1) / 960.0f), 1e-4f) << j;
    }

    EXPECT_NEAR (delay.shownTapTime (1), 50.0f, 1e-3f);
    delay.setTap (1, { 0.25f, 1.0f, 0.0f });
    run (delay, Channels (1, std::vector<float> (7200, 0.1f)));
    EXPECT_NEAR (delay.shownTapTime (1), 25.0 + 25.0 * std::exp (-1.0), 0.1);
}

TEST (Delay, fadesNewInputOutWhileTheEchoesKeepRepeating)
{
    PreparedDelay delay (1);
    delay.setRepeats (0.5f);
    run (delay, impulse (1024, 1));
    auto in = silence (40000, 1);
    in[0][1000] = 0.1f; // 21 ms after the feed stops
    const auto out = run (delay, in, false);
    EXPECT_LT (peakIn (out[0], 16800 + 1000 - 100, 16800 + 1000 + 100), 1e-9f);
    EXPECT_EQ (peakIndex (out[0], 16800 - 1024 + 100, 40000), 33600 - 1024);
}

TEST (Delay, keepsTimeThroughACallWithoutAudio)
{
    PreparedDelay delay (2);
    run (delay, impulse (block));
    {
        ScopedAllocationCounter counter;
        delay.process (nullptr, 0, 8000, true);
        EXPECT_EQ (counter.count(), 0);
    }
    EXPECT_EQ (delay.inputPeak(), 0.0f);
    const auto out = run (delay, silence (12000));
    EXPECT_EQ (peakIndex (out[0], 0, 12000), 16800 - block - 8000);
}

TEST (Delay, goingFromStereoToMonoClearsTheSecondChannelOnce)
{
    PreparedDelay delay (2);
    run (delay, impulse (block));
    run (delay, silence (block, 1));
    const auto out = run (delay, silence (17000));
    EXPECT_GT (peakIn (out[0], 0, 17000), 0.05f);
    EXPECT_EQ (peakIn (out[1], 0, 17000), 0.0f);
}

TEST (Delay, keepsNonFiniteInputOutOfTheLoop)
{
    PreparedDelay delay (1);
    delay.setRepeats (0.9f);
    auto in = impulse (40000, 1);
    in[0][100] = std::numeric_limits<float>::quiet_NaN();
    in[0][200] = std::numeric_limits<float>::infinity();
    const auto out = run (delay, in);
    EXPECT_TRUE (std::isnan (out[0][100]));
    EXPECT_TRUE (std::isinf (out[0][200]));
    for (std::size_t i = 201; i < out[0].size(); ++i)
        ASSERT_TRUE (std::isfinite (out[0][i])) << i;
    EXPECT_GT (peakIn (out[0], 33000, 34000), 0.01f);
}

TEST (Delay, preparesOnlyForOneOrTwoChannelsAtSupportedRates)
{
    Delay delay;
    EXPECT_FALSE (delay.prepare (999.0, block, 2));
    EXPECT_FALSE (delay.prepare (48000.0, block, 3));
    EXPECT_FALSE (delay.isPrepared());
    auto x = impulse (block);
    float* ch[] = { x[0].data(), x[1].data() };
    delay.process (ch, 2, block, true); // refused quietly
    EXPECT_TRUE (delay.prepare (768000.0, block, 1));
    delay.process (ch, 2, block, true); // more channels than prepared: refused
    EXPECT_EQ (x[1][0], 0.1f);
}
