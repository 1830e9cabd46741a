#include "chain/AmpScopeFeed.h"

#include "AllocationCounter.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <memory>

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
