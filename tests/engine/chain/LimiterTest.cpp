#include "chain/FixedDelay.h"
#include "chain/Limiter.h"
#include "chain/Oversampler.h"

#include "AllocationCounter.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <numeric>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using kestrune::testing::ScopedAllocationCounter;
using kestruneamp::FixedDelay;
using kestruneamp::Limiter;

namespace
{
// A limiter prepared and configured as the render chain does (release 60 ms).
struct PreparedLimiter : Limiter
{
    PreparedLimiter (double rate, int channels, int block, double ceilingDb)
    {
        EXPECT_TRUE (prepare (rate, channels, block));
        configure ({ ceilingDb, 60.0 });
    }
};

void run (Limiter& limiter, std::vector<std::vector<float>>& data, int block)
{
    const int n = static_cast<int> (data[0].size());
    for (int start = 0; start < n; start += block)
    {
        std::vector<float*> ch;
        for (auto& d : data)
            ch.push_back (d.data() + start);
        ScopedAllocationCounter counter;
        limiter.process (ch.data(), static_cast<int> (ch.size()), std::min (block, n - start));
        EXPECT_EQ (counter.count(), 0);
    }
}

std::vector<float> sine (int n, double hz, double amplitude)
{
    return kestrune::testing::sine (n, hz, amplitude, 48000.0);
}

double peakDb (const std::vector<float>& x, std::size_t from)
{
    float peak = 0.0f;
    for (std::size_t i = from; i < x.size(); ++i)
        peak = std::max (peak, std::fabs (x[i]));
    return 20.0 * std::log10 (peak);
}
} // namespace

TEST (Limiter, reportsItsLatencyForEachRate)
{
    struct Case
    {
        double rate;
        int lookAhead, latency;
    };
    for (const auto& c : { Case { 48000.0, 48, 63 }, Case { 44100.0, 44, 59 }, Case { 96000.0, 96, 111 } })
    {
        Limiter limiter;
        ASSERT_TRUE (limiter.prepare (c.rate, 2, 512));
        EXPECT_EQ (limiter.lookAheadSamples(), c.lookAhead);
        EXPECT_EQ (limiter.latency(), c.latency);
    }
    Limiter refused;
    EXPECT_FALSE (refused.prepare (0.0, 2, 512));
    EXPECT_FALSE (refused.prepare (48000.0, 17, 512));
    EXPECT_FALSE (refused.prepare (3000001.0, 2, 512));
    EXPECT_EQ (refused.latency(), 0);
}

TEST (Limiter, holdsAFullScaleSineAtTheCeiling)
{
    // "limiter_ceiling" -0.3 dB: the chain hands over -1.3 dB.
    PreparedLimiter limiter (48000.0, 2, 512, -1.3);
    std::vector<std::vector<float>> data { sine (48000, 997.0, 1.0), sine (48000, 997.0, 1.0) };
    run (limiter, data, 512);
    const double peak = peakDb (data[0], 4800);
    EXPECT_LT (peak, -1.2);
    EXPECT_GT (peak, -1.6);
    EXPECT_LT (limiter.gainDb(), -1.0f);
}

TEST (Limiter, passesQuietSignalsDelayedByItsLatency)
{
    PreparedLimiter limiter (48000.0, 1, 256, -1.0);
    const auto input = sine (9600, 440.0, 0.25);
    std::vector<std::vector<float>> data { input };
    run (limiter, data, 97);
    for (std::size_t i = 1000; i < input.size(); ++i)
        EXPECT_NEAR (data[0][i], input[i - 63], 2e-4) << i;
    EXPECT_EQ (limiter.gainDb(), 0.0f);
}

TEST (Limiter, catchesASpikeBeforeItLeavesAndRecoversInAboutSixtyMilliseconds)
{
    PreparedLimiter limiter (48000.0, 1, 512, -6.0);
    std::vector<std::vector<float>> data { std::vector<float> (512, 0.0f) };
    data[0][100] = 1.0f;
    run (limiter, data, 512);
    EXPECT_LT (peakDb (data[0], 0), -5.5);
    const float afterSpike = limiter.gainDb();
    EXPECT_LT (afterSpike, -4.0f);

    // The gain returns toward 0 dB with a 60 ms time constant.
    std::vector<std::vector<float>> silence { std::vector<float> (2880, 0.0f) };
    run (limiter, silence, 512);
    EXPECT_NEAR (limiter.gainDb() / afterSpike, std::exp (-1.0), 0.01);
}

// A one-sample peak: the gain drops at once to what its loudest oversampled value needs, holds
// while that value is in the look-ahead, up to the step it leaves the delay line (four steps a
// host sample of look-ahead after it entered), and releases from the next step. Read once a host
// sample with the fastest release (32 steps), the first reading after the hold says how many
// release steps it has had, which gives the hold's last step.
TEST (Limiter, aOneSamplePeakHoldsTheGainForExactlyTheLookAhead)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        Limiter limiter;
        ASSERT_TRUE (limiter.prepare (rate, 1, 1));
        limiter.configure ({ -6.0, 0.0 });
        const int la = limiter.lookAheadSamples();
        std::vector<float> input (static_cast<std::size_t> (la + 60), 0.0f);
        input[20] = 1.0f;

        // The step the peak's loudest oversampled value enters last (the filter's centre taps
        // give it twice).
        kestruneamp::Oversampler oversampler;
        ASSERT_TRUE (oversampler.prepare (Limiter::factor, 1, Limiter::tapsPerPhase));
        std::vector<float> steps (Limiter::factor * input.size());
        const float* in[] = { input.data() };
        float* up[] = { steps.data() };
        oversampler.upsample (in, 1, static_cast<int> (input.size()), up);
        int lastPeakStep = 0;
        for (int j = 0; j < static_cast<int> (steps.size()); ++j)
            if (std::fabs (steps[static_cast<std::size_t> (j)]) >= std::fabs (steps[static_cast<std::size_t> (lastPeakStep)]))
                lastPeakStep = j;

        std::vector<float> readings;
        for (float x : input)
        {
            float* ch[] = { &x };
            limiter.process (ch, 1, 1);
            readings.push_back (limiter.gainDb());
        }
        const float lowest = *std::min_element (readings.begin(), readings.end());
        const auto first = std::find_if (readings.begin(), readings.end(), [] (float g) { return g < 0.0f; });
        ASSERT_NE (first, readings.end());
        EXPECT_EQ (*first, lowest); // at once
        const auto released = std::find_if (first, readings.end(), [lowest] (float g) { return g != lowest; });
        ASSERT_NE (released, readings.end());
        const long releaseSteps = std::lround (std::log (*released / lowest) / std::log (std::exp (-1.0 / 32.0)));
        const long lastHeldStep = Limiter::factor * (released - readings.begin()) + Limiter::factor - 1 - releaseSteps;
        EXPECT_EQ (lastHeldStep, lastPeakStep + Limiter::factor * la);
    }
}

TEST (Limiter, glidesTheCeilingDownButRaisesItAtOnce)
{
    PreparedLimiter limiter (48000.0, 2, 512, -1.0);
    limiter.process (nullptr, 0, 1); // clears the reset flag
    limiter.configure ({ -11.0, 60.0 });
    EXPECT_EQ (limiter.currentCeilingDb(), -1.0);
    limiter.process (nullptr, 0, 96); // 2 ms: one time constant
    EXPECT_NEAR (limiter.currentCeilingDb(), -11.0 + 10.0 * std::exp (-1.0), 0.01);
    limiter.process (nullptr, 0, 4800);
    EXPECT_EQ (limiter.currentCeilingDb(), -11.0);
    limiter.configure ({ -2.0, 60.0 });
    EXPECT_EQ (limiter.currentCeilingDb(), -2.0);
    limiter.configure ({ std::numeric_limits<double>::quiet_NaN(), 60.0 });
    EXPECT_EQ (limiter.currentCeilingDb(), -1.0);
}

TEST (Limiter, forgetsItsMemoryWhenTheChannelCountChanges)
{
    PreparedLimiter limiter (48000.0, 2, 64, -6.0);
    std::vector<std::vector<float>> loud { sine (64, 1000.0, 1.0), sine (64, 1000.0, 1.0) };
    run (limiter, loud, 64);
    EXPECT_LT (limiter.gainDb(), 0.0f);
    std::vector<std::vector<float>> mono { std::vector<float> (64, 0.0f) };
    run (limiter, mono, 64);
    EXPECT_EQ (limiter.gainDb(), 0.0f);
    for (float v : mono[0])
        EXPECT_EQ (v, 0.0f);
}

TEST (Limiter, neutralisesNonFiniteInputAndRunsAnyBlockSize)
{
    PreparedLimiter limiter (48000.0, 2, 512, -1.0);
    for (int n : { 1, 13, 512 })
    {
        std::vector<std::vector<float>> data { sine (n, 500.0, 0.5), sine (n, 500.0, 0.5) };
        data[0][0] = std::numeric_limits<float>::infinity();
        data[1][0] = std::numeric_limits<float>::quiet_NaN();
        run (limiter, data, n);
        for (const auto& ch : data)
            for (float v : ch)
                EXPECT_TRUE (std::isfinite (v));
    }
    float x = 0.5f;
    float* ch[] = { &x };
    limiter.process (ch, 1, 0);
    EXPECT_EQ (x, 0.5f);
    limiter.process (ch, 3, 1); // more channels than prepared
    EXPECT_EQ (x, 0.5f);
}

TEST (FixedDelay, delaysByItsLengthInPlaceAndFeedsWithoutOutputs)
{
    FixedDelay delay;
    delay.prepare (2, 5);
    std::vector<float> a (12), b (12);
    std::iota (a.begin(), a.end(), 1.0f);
    b = a;
    float* ch[] = { a.data(), b.data() };
    const float* in[] = { a.data(), b.data() };
    {
        ScopedAllocationCounter counter;
        delay.process (in, ch, 2, 7);
        delay.process (in, nullptr, 2, 0);
        EXPECT_EQ (counter.count(), 0);
    }
    const float* rest[] = { a.data() + 7, b.data() + 7 };
    float* restOut[] = { a.data() + 7, b.data() + 7 };
    delay.process (rest, restOut, 2, 5);
    const std::vector<float> expected { 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7 };
    EXPECT_EQ (a, expected);
    EXPECT_EQ (b, expected);

    FixedDelay none;
    none.prepare (1, 0);
    std::vector<float> x { 1, 2, 3 }, y (3);
    const float* xi[] = { x.data() };
    float* yo[] = { y.data() };
    none.process (xi, yo, 1, 3);
    EXPECT_EQ (y, x);
}
