#include "kit/DelayedCalls.h"

#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace kestruneamp;

TEST (DelayedCalls, eachCallRunsOnceAfterItsDelayAndMayMakeAnotherOrEndItsOwner)
{
    auto calls = std::make_unique<DelayedCalls>();
    std::vector<std::string> ran;
    calls->after (20, [&] {
        ran.push_back ("first");
        calls->after (1, [&] { ran.push_back ("made by the first"); });
    });
    calls->after (10, [&] { ran.push_back ("second, which does not replace the first"); });
    EXPECT_EQ (calls->waiting(), 2);

    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return ran.size() == 3; }, 10000));
    kestrune::testing::pumpMessages (50); // a call that ran twice would show in here
    std::sort (ran.begin(), ran.end());
    EXPECT_EQ (ran, (std::vector<std::string> { "first", "made by the first", "second, which does not replace the first" }));
    EXPECT_EQ (calls->waiting(), 0);

    // A call that ends its owner: the owner's end drops nothing the running call still needs.
    bool ended = false;
    calls->after (1, [&] {
        calls.reset();
        ended = true;
    });
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return ended; }, 10000));
}

TEST (DelayedCalls, callsStillWaitingEndWithTheirOwnerAndReleaseWhatTheyHeld)
{
    auto held = std::make_shared<int> (0);
    bool ran = false;
    {
        DelayedCalls calls;
        calls.after (1, [held, &ran] { ran = true; });
        EXPECT_EQ (held.use_count(), 2);
    }
    EXPECT_EQ (held.use_count(), 1);
    kestrune::testing::pumpMessages (30);
    EXPECT_FALSE (ran);
}
