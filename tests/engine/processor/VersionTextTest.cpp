#include "processor/VersionText.h"

#include <gtest/gtest.h>

using namespace wendmark::appkit;

TEST (VersionText, acceptsThreeRunsOfOneToSixDigitsAfterAnOptionalV)
{
    const struct
    {
        const char* text;
        bool valid;
    } cases[] {
        { "1.2.3", true },
        { "v10.0.15", true },
        { "V0.0.1", true },
        { "007.0.0", true },
        { "123456.0.0", true },
        { "", false },
        { "v", false },
        { "1.2", false },
        { "1.2.3.4", false },
        { "1..3", false },
        { ".1.2", false },
        { "1.2.3.", false },
        { "1234567.0.0", false },
        { "1.2.x", false },
        { "vv1.2.3", false },
        { " 1.2.3", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isVersionText (c.text), c.valid) << c.text;

    EXPECT_EQ (parseVersion ("v10.0.15"), (std::array<std::uint32_t, 3> { 10, 0, 15 }));
}

TEST (VersionText, comparesCandidatesWithTheCurrentVersionByNumberNotByText)
{
    const struct
    {
        const char* current;
        const char* candidate;
        bool newer;
    } cases[] {
        { "0.5.0", "0.5.1", true },
        { "0.5.0", "0.5.0", false },
        { "0.5.0", "0.4.9", false },
        { "0.5.0", "0.0.0", false },
        { "", "1.0.0", true },
        { "v", "1.0.0", true },
        { "garbage", "1.0.0", true },
        { "1.9.9", "1.10.0", true },
        { "0.5.0", "1.0.0000000", false },
        { "0.5.0", "", false },
        { "0.5.0", "v0.6.0", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isNewerVersion (c.current, c.candidate), c.newer) << c.current << " -> " << c.candidate;
}
