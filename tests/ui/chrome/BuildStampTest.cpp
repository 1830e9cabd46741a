#include "chrome/AboutConfig.h"
#include "chrome/BuildStamp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace wendmark::appkit;

namespace
{
// Sets the process's time zone from a POSIX TZ text for the test's lifetime.
class ScopedZone
{
public:
    explicit ScopedZone (const char* zone)
    {
        if (const char* old = std::getenv ("TZ"))
            previous = old;
        ::setenv ("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedZone()
    {
        if (previous.empty())
            ::unsetenv ("TZ");
        else
            ::setenv ("TZ", previous.c_str(), 1);
        ::tzset();
    }

private:
    std::string previous;
};

AboutConfig configWith (std::vector<AboutCredit> credits)
{
    AboutConfig c;
    c.productName = "KestruneBass";
    c.buildCommit = "abc1234";
    c.buildTime = 20240229120000;
    c.platform = "Linux";
    c.architecture = "x86_64";
    c.licence = "Licence line";
    c.credits = std::move (credits);
    return c;
}
} // namespace

TEST (BuildStamp, displaysAVersionWithOneLowerCaseVOrLeavesOtherTextAlone)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] { { "  0.5.0 ", "v0.5.0" }, { "V1.2", "v1.2" }, { "v", "v" }, { "beta", "beta" }, { "", "" }, { "   ", "" } };
    for (const auto& c : cases)
        EXPECT_EQ (displayVersion (c.in), c.out) << c.in;
}

TEST (BuildStamp, readsVersionStateAndCommitOfADescribeText)
{
    const struct
    {
        const char* in;
        const char* version;
        const char* state;
        const char* commit;
    } cases[] {
        { "v0.5.0-12-gabc1234-dirty (local)", "v0.5.0", "local+dirty", "abc1234" },
        { "0.5.0", "0.5.0", "", "" },
        { "-gabc", "", "", "" },
        { "v1.0.0-3-gdef5678-DIRTY", "v1.0.0", "dirty", "def5678" },
        { "v1.0.0 (LOCAL)", "v1.0.0", "local", "" },
    };
    for (const auto& c : cases)
    {
        const auto stamp = parseBuildStamp (c.in);
        EXPECT_EQ (stamp.version, c.version) << c.in;
        EXPECT_EQ (stamp.state, c.state) << c.in;
        EXPECT_EQ (stamp.commit, c.commit) << c.in;
        EXPECT_TRUE (stamp.built.isEmpty()) << c.in;
    }
}

TEST (BuildStamp, theProductRowShowsThePlainReleaseNumberAndClearsTheReleaseFlagOnlyForASuffix)
{
    const struct
    {
        const char* current;
        const char* version;
        bool release;
    } cases[] { { "0.5.0", "v0.5.0", true }, { "0.5.0-rc1", "v0.5.0", false }, { "0.5", "v0.5", true }, { "0.5.0+build7", "v0.5.0", false } };

    for (const auto& c : cases)
    {
        auto config = configWith ({});
        const auto table = aboutTable (config, c.current, "vashtrel/kestrune-amp");
        ASSERT_EQ (table.stamps.size(), 1u);
        EXPECT_EQ (table.stamps[0].version, c.version) << c.current;
        EXPECT_EQ (table.stamps[0].commit, "gabc1234") << c.current;
        EXPECT_TRUE (table.stamps[0].state.isEmpty()) << c.current;
        EXPECT_EQ (table.isRelease, c.release) << c.current;
    }

    auto dirty = configWith ({});
    dirty.buildDirty = true;
    dirty.buildCommit = {};
    const auto table = aboutTable (dirty, "0.5.0", "vashtrel/kestrune-amp");
    EXPECT_EQ (table.stamps[0].state, "dirty");
    EXPECT_TRUE (table.stamps[0].commit.isEmpty());
}

TEST (BuildStamp, aBuildTimeReadsInTheLocalZoneOrAsItsPlainDigits)
{
    const struct
    {
        const char* zone;
        juce::int64 time;
        const char* text;
    } cases[] {
        { "UTC0", 20240229120000, "2024-02-29 12:00 (UTC)" },
        { "IST-5:30", 20240229120000, "2024-02-29 17:30 (UTC+5:30)" },
        { "NST3:30", 20240229120000, "2024-02-29 08:30 (UTC-3:30)" },
        { "CET-1", 20241231233000, "2025-01-01 00:30 (UTC+1)" },
        { "UTC0", 20230229120000, "20230229120000" }, // no 29 February that year
        { "UTC0", 21000229000000, "21000229000000" }, // nor in a century year not divisible by 400
        { "UTC0", 20000229000000, "2000-02-29 00:00 (UTC)" },
        { "UTC0", 20240101246000, "20240101246000" },
        { "UTC0", 0, "0" },
        { "UTC0", -42, "-42" },
    };
    for (const auto& c : cases)
    {
        ScopedZone zone (c.zone);
        EXPECT_EQ (buildTimeText (c.time), c.text) << c.zone << " " << c.time;
    }
}

TEST (BuildStamp, theCopyTextPadsItsColumnsAndDropsAnAllEmptyOne)
{
    ScopedZone zone ("UTC0");
    auto config = configWith ({ { "wendmark-core", "v0.67.0", "vashtrel/wendmark-core", {}, {} },
                                { "wendmark-nam", "v0.5.4", "vashtrel/wendmark-nam", "g1f42f88", {} } });
    const auto table = aboutTable (config, "0.5.0", "vashtrel/kestrune-amp");
    const auto text = aboutCopyText (table, config.licence, aboutInfoLine ("VST3", config), "https://vashtrel.com/kestrunebass");

    const auto expected = juce::String::fromUTF8 ("KestruneBass   v0.5.0   gabc1234  2024-02-29 12:00 (UTC)\n"
                                                  "wendmark-core  v0.67.0\n"
                                                  "wendmark-nam   v0.5.4   g1f42f88\n"
                                                  "Licence line\n"
                                                  "VST3 \xc2\xb7 Linux x86_64\n"
                                                  "https://vashtrel.com/kestrunebass");
    EXPECT_EQ (text, expected);

    // With a state and a builder, both show.
    config.credits[0].state = "pin";
    config.builtBy = "builder";
    const auto withState = aboutCopyText (aboutTable (config, "0.5.0", "vashtrel/kestrune-amp"), config.licence,
                                          aboutInfoLine ("LV2", config), {});
    EXPECT_TRUE (withState.startsWith ("KestruneBass   v0.5.0        gabc1234  2024")) << withState;
    EXPECT_TRUE (withState.contains ("wendmark-core  v0.67.0  pin\n")) << withState;
    EXPECT_TRUE (withState.endsWith (juce::String::fromUTF8 ("LV2 \xc2\xb7 Linux x86_64 \xc2\xb7 builder"))) << withState;
}

TEST (BuildStamp, theCoreRowComesFirstOnlyWithAVersion)
{
    auto config = configWith ({ { "vorm", "v5.2.0", "vashtrel/vorm", {}, "pin" } });
    config.coreName = "core ";
    EXPECT_EQ (aboutTable (config, "0.5.0", "r/r").rows.size(), 2u);

    config.coreVersion = "v1.0.0-2-gfeed123";
    config.coreRepository = "vashtrel/core";
    const auto table = aboutTable (config, "0.5.0", "r/r");
    ASSERT_EQ (table.rows.size(), 3u);
    EXPECT_EQ (table.rows[1].name, "core");
    EXPECT_EQ (table.stamps[1].version, "v1.0.0");
    EXPECT_EQ (table.stamps[1].commit, "feed123");
    EXPECT_EQ (table.stamps[2].state, "pin");
}

TEST (BuildStamp, linksLeadToTheServicePagesAndTheSupportQueryFollowsTheExistingOne)
{
    const juce::String host ("https://github.com");
    EXPECT_EQ (releasesPageUrl (host, "vashtrel/kestrune-amp", "bass-"), "https://github.com/vashtrel/kestrune-amp/releases");
    EXPECT_EQ (releasesPageUrl (host, "vashtrel/kestrune-amp", ""), "https://github.com/vashtrel/kestrune-amp/releases/latest");
    EXPECT_EQ (releaseTagUrl (host, "vashtrel/vorm", "v5.2.0"), "https://github.com/vashtrel/vorm/releases/tag/v5.2.0");
    EXPECT_EQ (commitUrl (host, "vashtrel/wendmark-nam", "g1f42f88"), "https://github.com/vashtrel/wendmark-nam/commit/1f42f88");
    EXPECT_EQ (commitUrl (host, "vashtrel/wendmark-nam", "abc1234"), "https://github.com/vashtrel/wendmark-nam/commit/abc1234");
    EXPECT_EQ (productLinkText ("https://vashtrel.com/wendmark/bass-amps/kestrunebass/?utm_source=x"),
               "https://vashtrel.com/wendmark/bass-amps/kestrunebass");
    EXPECT_EQ (productLinkText ("https://vashtrel.com/a//"), "https://vashtrel.com/a/");

    AboutConfig config;
    config.productName = "Kestrune Bass!";
    config.supportUrl = "https://vashtrel.com/feed-the-vashtrel?utm_source=kestrunebass&utm_medium=plugin";
    EXPECT_EQ (supportAddress (config, "VST3").toString (true),
               "https://vashtrel.com/feed-the-vashtrel?utm_source=kestrunebass&utm_medium=plugin&from=kestrunebass&platform=linux&format=vst3");
    config.productName = "!!";
    EXPECT_EQ (supportAddress (config, "").toString (true),
               "https://vashtrel.com/feed-the-vashtrel?utm_source=kestrunebass&utm_medium=plugin&platform=linux");
}

TEST (BuildStamp, theProductsAboutConfigurationCarriesTheCreditsAndTexts)
{
    const auto c = kestruneamp::aboutConfig ("KestruneBass", "https://vashtrel.com/p", kestruneamp::aboutLinkQuery ("KestruneBass"));
    EXPECT_EQ (c.byline, "by Vashtrel");
    EXPECT_EQ (c.makerUrl, "https://vashtrel.com/?utm_source=kestrunebass&utm_medium=plugin");
    EXPECT_EQ (c.supportUrl, "https://vashtrel.com/feed-the-vashtrel?utm_source=kestrunebass&utm_medium=plugin");
    EXPECT_EQ (c.platform, "Linux");
    EXPECT_EQ (c.privacyLine, "Asks GitHub for the latest release. Nothing is sent to us.");
    EXPECT_EQ (c.supportPrompt, "Like the app?");
    EXPECT_EQ (c.supportLabel, "Feed the Vashtrel");
    EXPECT_EQ (c.coreName, "core ");
    EXPECT_TRUE (c.coreVersion.isEmpty());
    EXPECT_FALSE (static_cast<bool> (c.markPainter));

    // Each configuration parses its own logo; its copies share that one.
    const auto other = kestruneamp::aboutConfig ("KestruneBass", {}, {});
    const auto copy = c;
    const auto logoOf = [] (const AboutConfig& config) -> const juce::Drawable* {
        const auto* painter = config.logoPainter.target<kestruneamp::MakerLogoPainter>();
        return painter != nullptr ? painter->logo.get() : nullptr;
    };
    ASSERT_NE (logoOf (c), nullptr);
    EXPECT_NE (logoOf (c), logoOf (other));
    EXPECT_EQ (logoOf (c), logoOf (copy));
    EXPECT_TRUE (c.notice.startsWith ("This program is made by Vashtrel."));
    EXPECT_EQ (c.notice, c.notice.trim());

    ASSERT_EQ (c.credits.size(), 6u);
    EXPECT_EQ (c.credits[4].name, "wendmark-nam");
    EXPECT_EQ (c.credits[4].commit, "g1f42f88");
    EXPECT_EQ (c.credits[5].name, "JUCE");
    EXPECT_TRUE (c.credits[5].version.startsWith ("v7.")) << c.credits[5].version;
    EXPECT_EQ (c.credits[5].repository, "juce-framework/JUCE");
    EXPECT_TRUE (c.credits[5].state.isEmpty());
}
