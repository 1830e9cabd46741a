#include "kit/DisplayProvider.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

TEST (DisplayProvider, theMainDisplayIsTheFirstOneMarkedMainAndNoneWithoutDisplays)
{
    const DisplayArea left { { -1920, 0, 1920, 1080 }, { -1920, 0, 1920, 1040 }, false };
    const DisplayArea main { { 0, 0, 2560, 1440 }, { 0, 25, 2560, 1415 }, true };

    EXPECT_EQ (FixedDisplays ({ left, main }).mainDisplay(), main);
    EXPECT_EQ (FixedDisplays ({ left }).mainDisplay(), std::nullopt);
    EXPECT_EQ (FixedDisplays().mainDisplay(), std::nullopt);

    const auto single = FixedDisplays::single (1280, 720, 20).displays();
    ASSERT_EQ (single.size(), 1u);
    EXPECT_EQ (single[0], (DisplayArea { { 0, 0, 1280, 720 }, { 0, 20, 1280, 700 }, true }));
}

TEST (DisplayProvider, anInjectedListReplacesTheDesktopForItsScopeAndScopesNest)
{
    const auto* desktop = &displayProvider();
    {
        ScopedDisplayProvider outer (FixedDisplays::single (1440, 800));
        EXPECT_EQ (displayProvider().mainDisplay()->userArea, juce::Rectangle<int> (0, 0, 1440, 800));
        {
            ScopedDisplayProvider none (FixedDisplays {});
            EXPECT_TRUE (displayProvider().displays().empty());
        }
        EXPECT_EQ (displayProvider().mainDisplay()->userArea, juce::Rectangle<int> (0, 0, 1440, 800));
    }
    EXPECT_EQ (&displayProvider(), desktop);
}
