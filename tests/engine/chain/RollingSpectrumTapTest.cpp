#include "chain/RollingSpectrumTap.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Tap = wendmark::analysis::RollingSpectrumTapT<14>;

namespace
{
// Feeds n samples counting up from the tap's total and publishes at the given order.
void feedAndPublish (Tap& tap, int n, int order, double rate)
{
    std::vector<float> x (static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t> (i)] = static_cast<float> (tap.written + static_cast<std::uint64_t> (i));
    tap.feed (x.data(), n);
    tap.publish (order, rate);
}
} // namespace

TEST (RollingSpectrumTap, publishesTheNewestSamplesOncePerThirtiethOfASecondWhileTheViewTakesThem)
{
    auto tap = std::make_unique<Tap>();
    feedAndPublish (*tap, 1000, 11, 48000.0);
    EXPECT_EQ (tap->ready.load(), 0); // fewer samples than a frame

    feedAndPublish (*tap, 1048, 11, 48000.0);
    ASSERT_EQ (tap->ready.load(), 1);
    EXPECT_EQ (tap->frameSize, 2048);
    EXPECT_EQ (tap->frame[0], 0.0f);
    EXPECT_EQ (tap->frame[2047], 2047.0f);
    EXPECT_EQ (tap->newSamples, 2048);

    // A view that does not take the frame freezes it.
    feedAndPublish (*tap, 4000, 11, 48000.0);
    EXPECT_EQ (tap->frame[2047], 2047.0f);

    tap->ready.store (0);
    feedAndPublish (*tap, 1, 11, 48000.0);
    EXPECT_EQ (tap->frame[2047], 6048.0f); // 4,001 samples since: past the interval of 1,600
    tap->ready.store (0);
    feedAndPublish (*tap, 1599, 11, 48000.0);
    EXPECT_EQ (tap->ready.load(), 0); // 1,599 is inside the interval
    feedAndPublish (*tap, 1, 11, 48000.0);
    EXPECT_EQ (tap->ready.load(), 1);
    EXPECT_EQ (tap->newSamples, 1600);

    // A new order publishes at once; orders beyond 14 are 14.
    tap->ready.store (0);
    feedAndPublish (*tap, 16384, 20, 48000.0);
    EXPECT_EQ (tap->order, 14);
    tap->ready.store (0);
    feedAndPublish (*tap, 1, 11, 48000.0);
    EXPECT_EQ (tap->order, 11);
}

TEST (RollingSpectrumTap, belowEightKilohertzTheIntervalStaysAt267Samples)
{
    auto tap = std::make_unique<Tap>();
    feedAndPublish (*tap, 2048, 11, 4000.0);
    tap->ready.store (0);
    feedAndPublish (*tap, 266, 11, 4000.0);
    EXPECT_EQ (tap->ready.load(), 0);
    feedAndPublish (*tap, 1, 11, 4000.0);
    EXPECT_EQ (tap->ready.load(), 1);
}
