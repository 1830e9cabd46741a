#include "processor/BuildFacts.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

TEST (BuildFacts, areAShortCommitWithAValidUtcTimeOrAllEmpty)
{
    if (buildCommit().isEmpty())
    {
        // Built outside a checkout.
        EXPECT_EQ (buildTime(), 0);
        EXPECT_FALSE (buildDirty());
        EXPECT_TRUE (builtBy().isEmpty());
        return;
    }

    EXPECT_EQ (buildCommit().length(), 7);
    EXPECT_TRUE (buildCommit().containsOnly ("0123456789abcdef"));

    const auto t = buildTime();
    ASSERT_GE (t, 19700101000000LL);
    ASSERT_LT (t, 100000000000000LL);
    EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (static_cast<int> (t / 100000000 % 100), 12)) << t;
    EXPECT_GE (t / 100000000 % 100, 1) << t;
    EXPECT_LT (t / 10000 % 100, 24) << t;
    EXPECT_TRUE (builtBy().containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-"));
}
