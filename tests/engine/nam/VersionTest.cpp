#include "nam/Version.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST (Version, supportLevelsFollowTheFormatVersionRules)
{
    struct Case
    {
        std::string version;
        int level;
    };
    const Case cases[] = {
        { "0.5.0", nam::Full },
        { "0.6.3", nam::Full },
        { "0.7.0", nam::Full },
        { "00.05.00", nam::Full },
        { "0.7.1", nam::Partial },
        { "0.7.25", nam::Partial },
        { "0.4.9", nam::Unsupported },
        { "0.8.0", nam::Unsupported },
        { "1.0.0", nam::Unsupported },
        { "1.5.0", nam::Unsupported },
        { "0.5", nam::Unsupported },
        { "v0.5.0", nam::Unsupported },
        { " 0.5.0", nam::Unsupported },
        { "0.5.0 ", nam::Unsupported },
        { "0.5.0\n", nam::Unsupported },
        { "0.5.0.1", nam::Unsupported },
        { "0.-5.0", nam::Unsupported },
        { "", nam::Unsupported },
        { "0..5", nam::Unsupported },
    };
    for (const auto& c : cases)
        EXPECT_EQ (nam::is_version_supported (c.version), c.level) << '"' << c.version << '"';
}

TEST (Version, verifyingIsSilentForFullSupportWarnsOnceForPartialAndRefusesTheRest)
{
    testing::internal::CaptureStderr();
    nam::verify_config_version ("0.6.0");
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");

    testing::internal::CaptureStderr();
    nam::verify_config_version ("0.7.1");
    EXPECT_EQ (testing::internal::GetCapturedStderr(),
               "Model config is a partially-supported version 0.7.1. Continuing with partial support.\n");

    for (const std::string version : { "0.8.0", "0.4.9", "0.5", "abc" })
    {
        try
        {
            nam::verify_config_version (version);
            ADD_FAILURE() << version << " was accepted";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_EQ (std::string (e.what()), "Model config is an unsupported version " + version + ".");
        }
    }
}

TEST (Version, parsingReadsThreeDecimalNumbers)
{
    struct Case
    {
        std::string text;
        int major, minor, patch;
    };
    for (const auto& c : { Case { "1.2.3", 1, 2, 3 }, Case { "1.2.3.4", 1, 2, 3 }, Case { "3abc.1.1", 3, 1, 1 },
                           Case { "00.05.00", 0, 5, 0 }, Case { " 7.+8.9x", 7, 8, 9 } })
    {
        const auto v = nam::ParseVersion (c.text);
        EXPECT_EQ (v.major, c.major) << c.text;
        EXPECT_EQ (v.minor, c.minor) << c.text;
        EXPECT_EQ (v.patch, c.patch) << c.text;
    }
}

TEST (Version, parsingRefusesMissingNegativeAndOversizedNumbers)
{
    const auto message = [] (const std::string& text) -> std::string {
        try
        {
            nam::ParseVersion (text);
        }
        catch (const std::invalid_argument& e)
        {
            return std::string ("invalid: ") + e.what();
        }
        catch (const std::out_of_range& e)
        {
            return std::string ("range: ") + e.what();
        }
        return "accepted";
    };

    EXPECT_EQ (message ("1.2"), "invalid: Invalid version string: 1.2");
    EXPECT_EQ (message ("a.b.c"), "invalid: Invalid version string: a.b.c");
    EXPECT_EQ (message ("1.-2.3"), "invalid: Negative version component: 1.-2.3");
    EXPECT_EQ (message ("1.99999999999.0"), "range: Version string out of range: 1.99999999999.0");

    // The core checker passes the out-of-range failure on.
    EXPECT_THROW (nam::is_version_supported ("0.5.99999999999"), std::out_of_range);
}

TEST (Version, aVeryLongVersionTextIsJudgedWithoutExhaustingTheStack)
{
    EXPECT_EQ (nam::is_version_supported ("0.5." + std::string (1'000'000, '0')), nam::Full);
    EXPECT_EQ (nam::is_version_supported (std::string (1'000'000, '.')), nam::Unsupported);
    EXPECT_THROW (nam::is_version_supported ("0.5." + std::string (1'000'000, '7')), std::out_of_range);
}

TEST (Version, registeredCheckersCanOnlyRaiseTheLevel)
{
    struct Checker : nam::IVersionSupportChecker
    {
        int GetSupportLevel (const std::string& version) const override
        {
            if (version == "3.1.4")
                return nam::Partial;
            if (version == "2.7.1")
                return nam::Full;
            return nam::Unsupported;
        }
    };

    try
    {
        nam::register_version_support_checker (nullptr);
        ADD_FAILURE() << "an empty checker was accepted";
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ (e.what(), "version support checker cannot be null");
    }

    EXPECT_EQ (nam::is_version_supported ("3.1.4"), nam::Unsupported);
    nam::register_version_support_checker (std::make_shared<Checker>());
    EXPECT_EQ (nam::is_version_supported ("3.1.4"), nam::Partial);
    EXPECT_EQ (nam::is_version_supported ("2.7.1"), nam::Full);
    EXPECT_EQ (nam::is_version_supported ("0.6.0"), nam::Full); // the core checker still answers
    EXPECT_NO_THROW (nam::verify_config_version ("2.7.1"));
}
