#include "chain/AmpScopeFeed.h"

#include "AllocationCounter.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

using kestruneamp::AmpScopeFeed;

TEST (AmpScopeFeed, pairsInputAndOutputAndScalesTheOutputTraceToTheInputLevel)
{
    auto scope = std::make_unique<AmpScopeFeed>();
    scope->prepare (48000.0);
    EXPECT_EQ (scope->binLength(), 225); // 640 bins span three seconds

    const auto in = kestrune::testing::sine (4500, 110.0, 0.1, 48000.0);
    std::vector<float> out (in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = 4.0f * in[i]; // the amp is 12 dB louder
    {
        kestrune::testing::ScopedAllocationCounter counter;
        scope->feed (in.data(), out.data(), static_cast<int> (in.size()));
        EXPECT_EQ (counter.count(), 0);
    }
    EXPECT_EQ (scope->transferSequence(), 2); // even: no write in progress
    EXPECT_EQ (scope->transferWriteIndex(), 4500 % AmpScopeFeed::transferSize);
    EXPECT_EQ (scope->transferOutput (4499 % AmpScopeFeed::transferSize), out[4499]);
    EXPECT_EQ (scope->binSequence(), 20);
    EXPECT_NEAR (scope->levelMatchGain(), 0.25f, 1e-4f);
    EXPECT_NEAR (scope->outputMaximum (19), scope->inputMaximum (19), 1e-3f);

    // Silence: the bins are zero and the smoothed levels decay by the coefficient per bin.
    const float level = scope->smoothedInputLevel();
    const std::vector<float> silence (225, 0.0f);
    scope->feed (silence.data(), silence.data(), 225);
    EXPECT_EQ (scope->inputMaximum (20), 0.0f);
    EXPECT_FLOAT_EQ (scope->smoothedInputLevel(), level * scope->smoothingCoefficient());
}

TEST (AmpScopeFeed, aRequestedBinCountRestartsTheHistoryAtTheNextCall)
{
    auto scope = std::make_unique<AmpScopeFeed>();
    scope->prepare (48000.0);
    const auto in = kestrune::testing::sine (4500, 110.0, 0.1, 48000.0);
    scope->feed (in.data(), in.data(), 4500);
    ASSERT_EQ (scope->binSequence(), 20);

    scope->requestBins (1000);
    EXPECT_EQ (scope->binsInUse(), AmpScopeFeed::binCount) << "nothing changes until the audio thread runs";
    {
        kestrune::testing::ScopedAllocationCounter counter;
        scope->feed (in.data(), in.data(), 100);
        EXPECT_EQ (counter.count(), 0);
    }
    EXPECT_EQ (scope->binsInUse(), 1000);
    EXPECT_EQ (scope->binLength(), 144); // floor(3 x 48000 / 1000)
    EXPECT_EQ (scope->binSequence(), 0);
    EXPECT_EQ (scope->binFillLevel(), 100);
    EXPECT_EQ (scope->inputMaximum (5), 0.0f) << "the old history is cleared";
    EXPECT_FLOAT_EQ (scope->smoothingCoefficient(), static_cast<float> (std::exp (-1.0 / (1.75 * 48000.0 / 144.0))));

    // The same request again keeps the history; out-of-range counts are clamped.
    scope->feed (in.data(), in.data(), 200);
    scope->requestBins (1000);
    scope->feed (in.data(), in.data(), 10);
    EXPECT_EQ (scope->binSequence(), 2);
    struct Case
    {
        int asked, kept;
    };
    for (const auto& c : { Case { 9000, 4096 }, Case { 10, 64 } })
    {
        scope->requestBins (c.asked);
        scope->feed (in.data(), in.data(), 1);
        EXPECT_EQ (scope->binsInUse(), c.kept) << c.asked;
    }
    EXPECT_EQ (scope->binLength(), 2250);
}

TEST (AmpScopeFeed, theAudioThreadFeedsWhileTheScopeReadsAndAsksForOtherCounts)
{
    // Run under ThreadSanitizer too: every value the two sides share is an atomic.
    auto scope = std::make_unique<AmpScopeFeed>();
    scope->prepare (48000.0);
    const auto in = kestrune::testing::sine (256, 110.0, 0.5, 48000.0);
    std::atomic<bool> done { false };
    std::thread audio ([&] {
        for (int i = 0; i < 3000; ++i)
            scope->feed (in.data(), in.data(), 256);
        done = true;
    });
    float sink = 0.0f;
    for (int round = 0; ! done; ++round)
    {
        scope->requestBins (64 + (round % 8) * 500);
        const int count = scope->binsInUse();
        ASSERT_GE (count, AmpScopeFeed::minBins);
        ASSERT_LE (count, AmpScopeFeed::maxBins);
        for (int b = 0; b < count; ++b)
            sink += scope->inputMaximum (b) - scope->outputMinimum (b);
        for (int k = 0; k < AmpScopeFeed::transferSize; k += 64)
            sink += scope->transferInput (k) * scope->transferOutput (k);
        sink += static_cast<float> (scope->binSequence() + scope->binFillLevel() + scope->transferSequence());
    }
    audio.join();
    EXPECT_TRUE (std::isfinite (sink));
}
