#include "chain/BypassWire.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

using kestrune::testing::ScopedAllocationCounter;
using kestruneamp::BypassWire;

namespace
{
// Samples 1, 2, 3, ... so a delayed sample names its own position.
std::vector<float> ramp (int n, float start = 1.0f)
{
    std::vector<float> x (static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t> (i)] = start + static_cast<float> (i);
    return x;
}

// Streams a ramp through the wire in the given blocks and returns what came out.
std::vector<float> stream (BypassWire& wire, const std::vector<int>& blocks, int delay, bool inPlace)
{
    int total = 0;
    for (int b : blocks)
        total += b;
    const auto input = ramp (total);
    std::vector<float> output (input.size(), -1.0f);
    int at = 0;
    for (int b : blocks)
    {
        std::vector<float> x (input.begin() + at, input.begin() + at + b);
        std::vector<float> y (static_cast<std::size_t> (b), -1.0f);
        const float* in[] = { x.data() };
        float* out[] = { inPlace ? x.data() : y.data() };
        {
            ScopedAllocationCounter counter;
            wire.process (in, out, 1, b, delay);
            EXPECT_EQ (counter.count(), 0);
        }
        std::copy_n (inPlace ? x.begin() : y.begin(), b, output.begin() + at);
        at += b;
    }
    return output;
}

std::vector<float> delayedRamp (int total, int delay)
{
    std::vector<float> y (static_cast<std::size_t> (total));
    for (int k = 0; k < total; ++k)
        y[static_cast<std::size_t> (k)] = k >= delay ? static_cast<float> (k - delay + 1) : 0.0f;
    return y;
}
} // namespace

TEST (BypassWire, delaysAcrossBlocksUpToItsCapacity)
{
    struct Case
    {
        const char* what;
        int capacity, delay;
        std::vector<int> blocks;
        bool inPlace;
    };
    const Case cases[] = {
        { "no delay", 8, 0, { 5, 5 }, false },
        { "delay shorter than a block", 16, 3, { 7, 1, 13, 16 }, false },
        { "delay equal to the capacity and longer than the block", 16, 16, { 5, 5, 5, 5, 5 }, false },
        { "blocks longer than the capacity", 4, 4, { 9, 11, 3 }, false },
        { "in place", 16, 7, { 5, 16, 2, 9 }, true },
    };
    for (const auto& c : cases)
    {
        BypassWire wire;
        wire.reset (c.capacity, true);
        const auto out = stream (wire, c.blocks, c.delay, c.inPlace);
        EXPECT_EQ (out, delayedRamp (static_cast<int> (out.size()), c.delay)) << c.what;
        EXPECT_FALSE (wire.shortfall()) << c.what;
    }
}

TEST (BypassWire, recordsWithoutOutputsAndPassesThroughAtCapacityZero)
{
    BypassWire wire;
    wire.reset (8, true);
    const auto x = ramp (6);
    const float* in[] = { x.data() };
    wire.process (in, nullptr, 1, 6, 0);
    std::vector<float> y (2);
    const auto next = ramp (2, 7.0f);
    const float* in2[] = { next.data() };
    float* out[] = { y.data() };
    wire.process (in2, out, 1, 2, 4);
    EXPECT_EQ (y, (std::vector<float> { 3.0f, 4.0f }));

    BypassWire empty;
    std::vector<float> z (3);
    float* zo[] = { z.data() };
    empty.process (in, zo, 1, 3, 5);
    EXPECT_EQ (z, (std::vector<float> { 1.0f, 2.0f, 3.0f }));
    EXPECT_TRUE (empty.shortfall());
}

TEST (BypassWire, growsOnRequestAndContinuesTheDelayedSignal)
{
    BypassWire wire;
    wire.reset (4, true);
    auto out = stream (wire, { 4, 4 }, 6, false); // asks for more than it carries
    EXPECT_TRUE (wire.shortfall());
    EXPECT_EQ (out, delayedRamp (8, 4));
    EXPECT_TRUE (wire.takeShortfallReport());
    EXPECT_FALSE (wire.takeShortfallReport());

    EXPECT_TRUE (wire.stageGrowth (6));
    EXPECT_FALSE (wire.stageGrowth (10)); // one growth at a time
    EXPECT_EQ (wire.capacity(), 4);

    // Samples 9.. come next; six back from sample 9 is sample 3, which the four-sample wire no
    // longer held: the missing span is silence, then the delayed signal continues.
    std::vector<float> x = ramp (6, 9.0f), y (6);
    const float* in[] = { x.data() };
    float* o[] = { y.data() };
    {
        ScopedAllocationCounter counter;
        wire.process (in, o, 1, 6, 6);
        EXPECT_EQ (counter.count(), 0);
    }
    EXPECT_EQ (wire.capacity(), 6);
    EXPECT_EQ (wire.pendingCapacity(), 0);
    EXPECT_EQ (y, (std::vector<float> { 0.0f, 0.0f, 5.0f, 6.0f, 7.0f, 8.0f }));
    EXPECT_TRUE (wire.stageGrowth (10));
}

TEST (BypassWire, advancesSilenceForMissingChannelsAndCopiesExtraOnes)
{
    BypassWire wire;
    wire.reset (8, true);
    auto a = ramp (4), b = ramp (4, 100.0f), c = ramp (4, 200.0f);
    std::vector<float> ya (4), yb (4), yc (4);
    const float* in[] = { a.data(), b.data(), c.data() };
    float* out[] = { ya.data(), yb.data(), yc.data() };
    wire.process (in, out, 3, 4, 2);
    EXPECT_EQ (yc, c);
    EXPECT_EQ (yb, (std::vector<float> { 0.0f, 0.0f, 100.0f, 101.0f }));

    wire.process (in, out, 1, 4, 0); // channel 1 hears four samples of silence
    wire.process (in, out, 2, 4, 6);
    EXPECT_EQ (yb, (std::vector<float> { 102.0f, 103.0f, 0.0f, 0.0f }));
}

TEST (BypassWire, writesTheShortfallLine)
{
    EXPECT_EQ (BypassWire::shortfallLine (48000.0, 300000, 262144),
               "KestruneAmp: bypass wire 0 was asked for more delay than it carried, at 48000 Hz. It was asked for 300000 "
               "and now carries 262144 \xE2\x80\x94 it has NOT caught up, so the shortfall is standing.");
    EXPECT_EQ (BypassWire::shortfallLine (44100.0, 900, 900),
               "KestruneAmp: bypass wire 0 was asked for more delay than it carried, at 44100 Hz. It was asked for 900 and "
               "now carries 900 \xE2\x80\x94 it has caught up, so the shortfall was the blocks between a model landing and this pump.");

    BypassWire wire;
    wire.reset (4, true);
    EXPECT_TRUE (wire.stageGrowth (300000));
    std::vector<float> x (1);
    const float* in[] = { x.data() };
    wire.process (in, nullptr, 1, 1, 0);
    EXPECT_EQ (wire.capacity(), BypassWire::maxCapacity);
}
