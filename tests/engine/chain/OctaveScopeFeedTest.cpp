#include "chain/OctaveScopeFeed.h"

#include "TestSignals.h"

#include <gtest/gtest.h>

#include <memory>

using kestruneamp::OctaveScopeFeed;

TEST (OctaveScopeFeed, recordsFrameAveragesAndStopsAfterAQuarterSecondOfQuiet)
{
    auto feed = std::make_unique<OctaveScopeFeed>();
    feed->prepare (96000.0);
    EXPECT_EQ (feed->frameLength(), 2);
    EXPECT_EQ (feed->frameRate(), 48000.0f);
    EXPECT_EQ (feed->quietLimit(), 12000);

    const auto in = kestrune::testing::sine (256, 100.0, 0.5, 96000.0);
    std::vector<float> out (in);
    for (auto& x : out)
        x *= 1.5f; // the octave added half the input
    feed->chunk (in.data(), out.data(), 256);
    EXPECT_EQ (feed->committedIndex(), 128);
    EXPECT_EQ (feed->pendingIndex(), 128);
    EXPECT_FLOAT_EQ (feed->addedAverage (10), 0.5f * feed->inputAverage (10));

    // Quiet frames are written up to the limit, then writing stops.
    const std::vector<float> silence (256, 0.0f);
    for (int k = 0; k < 200; ++k)
        feed->chunk (silence.data(), silence.data(), 256);
    EXPECT_EQ (feed->committedIndex(), 128 + 12000);
    feed->chunk (in.data(), out.data(), 256);
    EXPECT_EQ (feed->committedIndex(), 128 + 12000 + 128);
}
