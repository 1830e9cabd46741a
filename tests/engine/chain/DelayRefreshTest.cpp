#include "chain/Delay.h"
#include "chain/DelayRefresh.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using kestrune::testing::ScopedAllocationCounter;
using kestruneamp::Delay;
using kestruneamp::DelayParameters;
using kestruneamp::DelayRefresh;

TEST (DelayRefresh, timesEveryNoteDivisionFromEachTempoSource)
{
    constexpr double beats[] = { 4.0, 3.0, 2.0, 4.0 / 3.0, 1.5, 1.0, 2.0 / 3.0, 0.75, 0.5, 1.0 / 3.0, 0.375, 0.25, 1.0 / 6.0 };
    struct Source
    {
        bool hostTempo;
        float hostBpm, expectedBpm;
    };
    for (const auto& s : { Source { true, 100.0f, 100.0f }, Source { true, 0.0f, 120.0f }, Source { false, 100.0f, 120.0f },
                           Source { true, -5.0f, 120.0f } })
    {
        for (int d = 0; d < DelayRefresh::numDivisions; ++d)
        {
            Delay delay;
            DelayRefresh refresh;
            DelayParameters p;
            p.sync = true;
            p.division = static_cast<float> (d);
            p.bpm = 120.0f;
            p.hostTempo = s.hostTempo;
            ScopedAllocationCounter counter;
            refresh.apply (delay, p, s.hostBpm);
            EXPECT_EQ (counter.count(), 0);
            EXPECT_NEAR (delay.time(), beats[d] * 60000.0 / s.expectedBpm, 1e-3) << d << " " << s.hostBpm;
            EXPECT_EQ (refresh.hostTempo(), std::max (0.0f, s.hostBpm));
        }
    }
}

TEST (DelayRefresh, echoesLandOnTheBeatAtEveryDivision)
{
    DelayRefresh refresh;
    DelayParameters p;
    p.sync = true;
    p.bpm = 120.0f;
    p.repeatsPercent = 0.0f;
    p.mixPercent = 100.0f;
    p.darkPercent = 0.0f;
    for (int d = 0; d < DelayRefresh::numDivisions; ++d)
    {
        Delay delay;
        delay.prepare (48000.0, 4096, 1);
        p.division = static_cast<float> (d);
        refresh.apply (delay, p, 0.0f);
        const int echoAt = static_cast<int> (std::lround (DelayRefresh::beats (d) * 0.5 * 48000.0));
        std::vector<float> x (static_cast<std::size_t> (echoAt + 100), 0.0f);
        x[0] = 0.1f;
        for (std::size_t done = 0; done < x.size(); done += 4096)
        {
            float* ch[] = { x.data() + done };
            delay.process (ch, 1, static_cast<int> (std::min<std::size_t> (4096, x.size() - done)), true);
        }
        int peak = 1;
        for (int i = 1; i < static_cast<int> (x.size()); ++i)
            if (std::fabs (x[static_cast<std::size_t> (i)]) > std::fabs (x[static_cast<std::size_t> (peak)]))
                peak = i;
        EXPECT_NEAR (peak, echoAt, 1) << d;
    }
}

TEST (DelayRefresh, clampsAndMapsTheKnobs)
{
    Delay delay;
    DelayRefresh refresh;
    DelayParameters p;
    p.sync = true;
    p.division = 0.0f; // "1/1" at 20 BPM: 12 s, more than the line holds
    p.bpm = 20.0f;
    p.repeatsPercent = 100.0f;
    p.darkPercent = 100.0f;
    p.offsetMs = 50.0f;
    p.mixPercent = 130.0f;
    refresh.apply (delay, p, 0.0f);
    EXPECT_EQ (delay.time(), 6100.0f);
    EXPECT_EQ (delay.repeats(), 1.0f);
    EXPECT_NEAR (delay.darkFrequency(), 800.0f, 0.01f);
    EXPECT_EQ (delay.offset(), 31.0f);
    EXPECT_EQ (delay.mix(), 1.0f);
    EXPECT_NEAR (delay.tailSeconds(), 1000000.031f, 0.1f);

    struct Dark
    {
        float percent, hz;
    };
    for (const auto& d : { Dark { 0.0f, 16000.0f }, Dark { 45.0f, 4156.0f }, Dark { 100.0f, 800.0f } })
    {
        p.darkPercent = d.percent;
        refresh.apply (delay, p, 0.0f);
        EXPECT_NEAR (delay.darkFrequency(), d.hz, 1.0f) << d.percent;
    }

    // Settings that are not finite keep what the delay has; no tempo keeps the time.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    p.bpm = 0.0f;
    p.repeatsPercent = nan;
    p.offsetMs = nan;
    p.mixPercent = std::numeric_limits<float>::infinity();
    refresh.apply (delay, p, 0.0f);
    EXPECT_EQ (delay.time(), 6100.0f);
    EXPECT_EQ (delay.repeats(), 1.0f);
    EXPECT_EQ (delay.offset(), 31.0f);
    EXPECT_EQ (delay.mix(), 1.0f);

    p.sync = false;
    p.timeMs = 0.2f;
    refresh.apply (delay, p, 0.0f);
    EXPECT_EQ (delay.time(), 1.0f);
}
