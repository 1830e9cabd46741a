#include "chain/BlockRamp.h"
#include "chain/GainSmoother.h"
#include "chain/InputAlignment.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kestruneamp;
using kestrune::testing::ScopedAllocationCounter;

TEST (BlockRamp, aFullSwingTakesFifteenMillisecondsSpreadOverTheCallsItSpans)
{
    BlockRamp ramp { 1.0f, static_cast<float> (1000.0 / (15.0 * 48000.0)) };
    int samples = 0;
    for (int call = 0; call < 10; ++call)
    {
        const auto d = ramp.advance (0.0f, 256);
        if (! d.ramping)
        {
            EXPECT_EQ (d.from, 0.0f);
            EXPECT_EQ (d.length, 0);
            break;
        }
        EXPECT_EQ (d.to, ramp.value);
        samples += d.length;
    }
    EXPECT_NEAR (samples, 720, 1); // the step is a float: the count may round up by one
    EXPECT_EQ (ramp.value, 0.0f);

    // A call without samples reports the move but makes none.
    const auto still = ramp.advance (1.0f, 0);
    EXPECT_TRUE (still.ramping);
    EXPECT_EQ (still.length, 0);
    EXPECT_EQ (ramp.value, 0.0f);
}

TEST (BlockRamp, theCrossfadeAndTheGainRampAreLinearInTheSampleIndex)
{
    std::vector<float> dry (8, 1.0f), wet (8, 3.0f);
    crossfade (dry.data(), wet.data(), 8, MixRamp { 0.0f, 1.0f, true, 4 });
    const std::vector<float> faded { 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.0f, 3.0f, 3.0f };
    EXPECT_EQ (wet, faded);

    std::vector<float> a (4, 1.0f), b (4, 2.0f);
    float* channels[] = { a.data(), b.data() };
    rampGain (channels, 2, 4, 1.0f, 0.0f);
    EXPECT_EQ (a, (std::vector<float> { 1.0f, 0.75f, 0.5f, 0.25f }));
    EXPECT_EQ (b, (std::vector<float> { 2.0f, 1.5f, 1.0f, 0.5f }));

    EXPECT_EQ (decibelsToGainOrSilence (-100.0f), 0.0f);
    EXPECT_FLOAT_EQ (decibelsToGainOrSilence (-6.0f), 0.5011872f);
}

TEST (GainSmoother, glidesToANewGainOverItsLengthAndLeavesUnityAlone)
{
    GainSmoother boost;
    boost.snap (4, 1.0f);
    std::vector<float> x (6, 1.0f);
    float* channels[] = { x.data() };
    boost.apply (channels, 1, 6);
    EXPECT_EQ (x, std::vector<float> (6, 1.0f));

    boost.setTarget (3.0f);
    {
        ScopedAllocationCounter counter;
        boost.apply (channels, 1, 6);
        EXPECT_EQ (counter.count(), 0);
    }
    EXPECT_EQ (x, (std::vector<float> { 1.5f, 2.0f, 2.5f, 3.0f, 3.0f, 3.0f }));

    boost.snap (0, 1.0f);
    boost.setTarget (0.5f); // no ramp length: at once
    EXPECT_EQ (boost.current, 0.5f);
}

TEST (InputAlignment, delaysTheInputAcrossBlocksByTheAskedLatency)
{
    InputAlignment alignment;
    alignment.prepare (100, 16);
    std::vector<float> in (16), delayed;
    for (int block = 0; block < 5; ++block)
    {
        for (int i = 0; i < 16; ++i)
            in[static_cast<std::size_t> (i)] = static_cast<float> (block * 16 + i + 1);
        const float* channels[] = { in.data() };
        ScopedAllocationCounter counter;
        alignment.process (channels, 1, 16, 21);
        EXPECT_EQ (counter.count(), 0);
        delayed.insert (delayed.end(), alignment.output (0), alignment.output (0) + 16);
    }
    for (int i = 0; i < 80; ++i)
        EXPECT_EQ (delayed[static_cast<std::size_t> (i)], i < 21 ? 0.0f : static_cast<float> (i - 21 + 1)) << i;
    EXPECT_EQ (alignment.writePosition(), 80);
}
