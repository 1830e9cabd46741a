#include "capture/RigGlides.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace wendmark::rigplayer;

TEST (RigGlides, aGainMovesOneTimeConstantPerTenMillisecondsRampedPerSample)
{
    GainGlide gain { 0.0f };
    const auto step = gain.step (1.0f, 480, 48000.0);
    EXPECT_NEAR (gain.value, 1.0 - std::exp (-1.0), 1e-6);
    std::vector<float> x (480, 1.0f);
    step.apply (x.data(), 480);
    EXPECT_NEAR (x[0], gain.value / 480.0f, 1e-7f);
    EXPECT_NEAR (x[479], gain.value, 1e-6f);

    GainGlide unity;
    const auto still = unity.step (1.0f, 64, 48000.0);
    EXPECT_TRUE (still.unity);
    std::vector<float> y (64, 0.3f);
    still.apply (y.data(), 64);
    EXPECT_EQ (y, std::vector<float> (64, 0.3f));

    GainGlide near { 1.0f + 1e-31f };
    near.step (1.0f, 1, 48000.0);
    EXPECT_EQ (near.value, 1.0f);
}

TEST (RigGlides, aDelayChangeCrossfadesBetweenTheTwoReadPositionsAndTheNextWaits)
{
    DelayLine line;
    line.setNow (10);
    std::vector<float> ramp (2000);
    for (std::size_t k = 0; k < ramp.size(); ++k)
        ramp[k] = static_cast<float> (k);

    // The input is its own sample index, so the output tells the delay read.
    std::vector<float> out = ramp;
    line.apply (0, out.data(), 200);
    line.advance (200);
    EXPECT_EQ (out[150], 140.0f);

    line.glideTo (40, 480);
    line.glideTo (60, 480);
    EXPECT_EQ (line.current, 40);
    EXPECT_EQ (line.target, 60) << "a change during a glide only becomes the target";
    for (int start = 200; start < 200 + 480; start += 120)
    {
        line.apply (0, out.data() + start, 120);
        line.advance (120);
    }
    for (const int k : { 0, 239, 479 })
    {
        const float w = static_cast<float> (k + 1) / 480.0f;
        const float expected = (200 + k - 10) + w * (-30.0f);
        EXPECT_NEAR (out[static_cast<std::size_t> (200 + k)], expected, 1e-3f) << k;
    }
    EXPECT_EQ (line.previous, 40);
    EXPECT_EQ (line.current, 60) << "the waiting target starts when the first glide ends";
    EXPECT_TRUE (line.gliding());
}

TEST (RigGlides, theSlotMixFollowsItsRules)
{
    struct Case
    {
        const char* name;
        SlotMixStep step;
        std::vector<float> expected;
    };
    const std::vector<float> s0 { 1.0f, 1.0f, 1.0f, 1.0f };
    const std::vector<float> s1 { 3.0f, 3.0f, 3.0f, 3.0f };
    const Case cases[] = {
        { "slot 0 alone while slot 1 is parked", { 0.0, 0.0, 1.0, 1.0, false, true }, { 1, 1, 1, 1 } },
        { "slot 1 alone while slot 0 is parked", { 1.0, 1.0, 1.0, 1.0, true, false }, { 3, 3, 3, 3 } },
        { "a crossfade ramped per sample", { 0.0, 0.25, 1.0, 1.0 }, { 1.125f, 1.25f, 1.375f, 1.5f } },
        { "a level fading in from the first sample", { 0.0, 0.0, 0.0, 0.25, false, true }, { 0.0625f, 0.125f, 0.1875f, 0.25f } },
        { "both at full mix and level", { 1.0, 1.0, 1.0, 1.0 }, { 3, 3, 3, 3 } },
    };
    for (const auto& c : cases)
    {
        auto x = s0;
        mixSlots (x.data(), s1.data(), 4, c.step);
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ (x[k], c.expected[k]) << c.name << ", sample " << k;
    }
}
