#include "platform/FileTimes.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <fstream>

namespace platform = wendmark::platform;

TEST (FileTimes, modificationTimesKeepMilliseconds)
{
    kestrune::testing::ScopedTempHome home;
    const auto a = home.root() / "a.nam";
    const auto b = home.root() / "b.nam";
    std::ofstream (a) << "a";
    std::ofstream (b) << "b";

    // Two files 250 ms apart within the same second.
    const auto base = std::filesystem::file_time_type (std::chrono::seconds (1700000000));
    std::filesystem::last_write_time (a, base + std::chrono::milliseconds (100));
    std::filesystem::last_write_time (b, base + std::chrono::milliseconds (350));

    const auto timeA = platform::modificationTimeMs (a);
    const auto timeB = platform::modificationTimeMs (b);
    ASSERT_TRUE (timeA.has_value());
    ASSERT_TRUE (timeB.has_value());
    EXPECT_EQ (*timeB - *timeA, 250);
    EXPECT_EQ (*timeA % 1000, 100);

    EXPECT_FALSE (platform::modificationTimeMs (home.root() / "missing").has_value());
}

TEST (FileTimes, aNameStartingWithADotIsHidden)
{
    struct Case
    {
        const char* path;
        bool hidden;
    };
    const Case cases[] = {
        { "/x/.hidden", true },
        { "/x/.config/", true },
        { "/x/visible.nam", false },
        { "/x/.hidden/visible", false },
        { "/x/a.b", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (platform::isHidden (c.path), c.hidden) << c.path;
}
