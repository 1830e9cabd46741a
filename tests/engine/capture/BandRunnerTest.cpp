#include "capture/BandRunner.h"
#include "capture/EqBandDesign.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using wendmark::rigplayer::BandMailbox;
using wendmark::rigplayer::BandRunner;
using wendmark::rigplayer::BandSet;
using wendmark::rigplayer::designEqBand;

namespace
{
BandSet bells (int count, double gainDb, double q = 1.0)
{
    BandSet set;
    set.count = count;
    for (int i = 0; i < count; ++i)
        set.bands[static_cast<std::size_t> (i)] = designEqBand (1, 100.0 * (i + 1), q, gainDb, 0.0, 48000.0);
    return set;
}

BandRunner::Coefficients coefficients (const wendmark::rigplayer::Biquad& b) { return { b.b0, b.b1, b.b2, b.a1, b.a2 }; }

struct Runner
{
    Runner() { runner.prepare (48000.0); }

    void run (int n)
    {
        std::vector<float> left (static_cast<std::size_t> (n), 0.1f), right (static_cast<std::size_t> (n), 0.1f);
        float* channels[] = { left.data(), right.data() };
        kestrune::testing::ScopedAllocationCounter counter;
        runner.takeFrom (mailbox);
        runner.run (channels, 2, n);
        EXPECT_EQ (counter.count(), 0);
    }

    BandRunner runner;
    BandMailbox mailbox;
};
} // namespace

TEST (BandRunner, newBandsStartAtOnceAndChangedOnesGlideFromWhereTheyAre)
{
    Runner r;
    r.mailbox.post (bells (2, 6.0));
    r.run (64);
    EXPECT_EQ (r.runner.band (0).current, coefficients (bells (2, 6.0).bands[0])) << "a new band starts without a glide";

    // Three more bands, the first two changed: the new ones start at once, the old ones glide.
    r.mailbox.post (bells (5, -6.0));
    r.run (10);
    EXPECT_EQ (r.runner.liveSet().count, 5);
    EXPECT_EQ (r.runner.band (3).rampLen, 0);
    EXPECT_EQ (r.runner.band (3).current, coefficients (bells (5, -6.0).bands[3]));
    const auto& gliding = r.runner.band (0);
    EXPECT_GT (gliding.rampLen, 0);
    EXPECT_EQ (gliding.rampPos, 10);
    const auto reached = gliding.current;
    EXPECT_NE (reached, gliding.to);

    // Turned again mid-glide: the new glide starts from the coefficients reached.
    r.mailbox.post (bells (5, 12.0));
    r.run (1);
    EXPECT_EQ (r.runner.band (0).from, reached);
    EXPECT_EQ (r.runner.band (0).rampPos, 1);
}

TEST (BandRunner, updatesTheAudioThreadMissesReplaceEachOtherAndOnlyTheLastIsTaken)
{
    Runner r;
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE (r.mailbox.post (bells (i, 1.0)));
    EXPECT_EQ (r.mailbox.busySlots(), 1) << "each post frees the one it replaced";
    r.run (64);
    EXPECT_EQ (r.runner.liveSet().count, 6);
    EXPECT_EQ (r.mailbox.busySlots(), 0);
}

TEST (BandRunner, glideLengthsFollowThePoleRadiusWithinTheirBounds)
{
    for (const double fs : { 44100.0, 48000.0, 192000.0 })
    {
        BandRunner runner;
        runner.prepare (fs);
        EXPECT_EQ (runner.shortestGlide(), static_cast<int> (fs * 64 / 48000));
        EXPECT_EQ (runner.longestGlide(), static_cast<int> (fs * 2048 / 48000));
    }
    // Real poles: r = (sqrt(a1² − 4a2) + |a1|) / 2; complex ones: sqrt|a2|.
    EXPECT_NEAR (BandRunner::settlingSamples ({ 1, 0, 0, -0.9, 0.0 }, 2048), std::log (0.001) / std::log (0.9), 1e-9);
    EXPECT_NEAR (BandRunner::settlingSamples ({ 1, 0, 0, -1.0, 0.81 }, 2048), std::log (0.001) / std::log (0.9), 1e-9);
    EXPECT_EQ (BandRunner::settlingSamples ({ 1, 0, 0, 0.0, 0.0 }, 2048), 0.0);
    EXPECT_EQ (BandRunner::settlingSamples ({ 1, 0, 0, -2.0, 1.0 }, 2048), 2048.0);

    const auto withPoles = [] (double a1, double a2) {
        BandSet set;
        set.count = 1;
        set.bands[0] = { 1.0, 0.1, 0.0, a1, a2 };
        return set;
    };
    Runner r;
    r.mailbox.post (withPoles (0.0, 0.25));
    r.run (64);
    r.mailbox.post (withPoles (0.1, 0.25)); // poles of radius 0.5 settle in 10 samples
    r.run (1);
    EXPECT_EQ (r.runner.band (0).rampLen, 64);
    r.mailbox.post (withPoles (-1.9, 0.9025)); // a double pole at 0.95: 135 samples
    r.run (1);
    EXPECT_EQ (r.runner.band (0).rampLen, static_cast<int> (std::log (0.001) / std::log (0.95)));
    r.mailbox.post (withPoles (-1.998, 0.998)); // close to the unit circle
    r.run (1);
    EXPECT_EQ (r.runner.band (0).rampLen, 2048);
}

TEST (BandRunner, statesAreCleanedAtEveryCycleEndAndNonFiniteOnesAtTheEndOfACall)
{
    Runner r;
    r.mailbox.post (bells (3, 6.0));
    r.run (50);
    ASSERT_EQ (r.runner.cyclePosition(), 50);

    // 100 samples from cycle position 50: pieces of 14, 64 and 22.
    std::vector<float> x (100, 0.1f), y (100, 0.1f);
    x[5] = std::numeric_limits<float>::quiet_NaN();
    float* channels[] = { x.data(), y.data() };
    r.runner.run (channels, 2, 100);
    EXPECT_EQ (r.runner.cyclePosition(), 22);
    EXPECT_TRUE (std::isnan (x[13]));
    for (int k = 14; k < 100; ++k)
        ASSERT_TRUE (std::isfinite (x[static_cast<std::size_t> (k)])) << "cleaned at the cycle end; sample " << k;

    // A non-finite state left mid-cycle is gone by the end of the call.
    std::vector<float> z (10, std::numeric_limits<float>::infinity());
    float* bad[] = { z.data(), y.data() };
    r.runner.run (bad, 2, 10);
    for (int b = 0; b < 3; ++b)
        for (const float s : r.runner.band (b).state[0])
            EXPECT_TRUE (std::isfinite (s));

    // Denormal-range states are flushed at a cycle end.
    BandRunner quiet;
    quiet.prepare (48000.0);
    BandMailbox box;
    box.post (bells (1, 6.0));
    quiet.takeFrom (box);
    std::vector<float> tiny (64, 1e-20f), other (64, 0.0f);
    float* small[] = { tiny.data(), other.data() };
    quiet.run (small, 2, 64);
    for (const float s : quiet.band (0).state[0])
        EXPECT_EQ (s, 0.0f);
}
