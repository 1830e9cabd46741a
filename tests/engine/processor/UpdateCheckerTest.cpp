#include "FakeReleaseServer.h"
#include "MessageLoop.h"
#include "processor/UpdateChecker.h"

#include <gtest/gtest.h>

#include <optional>

using kestrune::testing::FakeReleaseServer;
using wendmark::appkit::UpdateChecker;

namespace
{
constexpr int deliveryWaitMs = 60000; // an upper bound: a sanitizer build on a busy machine is slow

// A checker of product "Kestrune Bass" at version 0.5.0 over a properties file of its own, pointed
// at a loopback server.
class UpdateCheckerTest : public ::testing::Test
{
protected:
    UpdateChecker::Config config (const std::string& apiRoot, const juce::String& tagPrefix = "bass-", int timeoutMs = 5000)
    {
        UpdateChecker::Config c;
        c.repository = "vashtrel/kestrune-amp";
        c.tagPrefix = tagPrefix;
        c.productName = "Kestrune Bass";
        c.currentVersion = "0.5.0";
        c.store = [this] { return &store; };
        c.lastSeenKey = "updateLastSeenLatest";
        c.lastCheckKey = "updateLastCheckEpoch";
        c.autoCheckKey = "updateAutoCheck";
        c.timeoutMs = timeoutMs;
        c.releaseApiRoot = apiRoot;
        c.repositoryHost = "https://releases.invalid";
        return c;
    }

    // Runs one check and waits for its delivery.
    std::optional<UpdateChecker::Result> check (UpdateChecker& checker)
    {
        std::optional<UpdateChecker::Result> delivered;
        checker.checkNow ([&delivered] (const UpdateChecker::Result& r) { delivered = r; });
        kestrune::testing::runMessagesUntil ([&delivered] { return delivered.has_value(); }, deliveryWaitMs);
        return delivered;
    }

    std::optional<UpdateChecker::Result> checkAgainst (int status, const std::string& body, const juce::String& prefix = "bass-",
                                                       int timeoutMs = 5000)
    {
        FakeReleaseServer server (status, body);
        UpdateChecker checker (config (server.root(), prefix, timeoutMs));
        return check (checker);
    }

    static juce::PropertiesFile::Options storeOptions()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "update";
        options.filenameSuffix = "settings";
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return options;
    }

    juce::PropertiesFile store { juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                     .getNonexistentChildFile ("update", ".settings"),
                                 storeOptions() };
};

std::string release (const std::string& tag, bool draft = false, bool prerelease = false, const std::string& url = "")
{
    return R"({"tag_name":")" + tag + R"(","draft":)" + (draft ? "true" : "false") + R"(,"prerelease":)"
           + (prerelease ? "true" : "false") + R"(,"name":"Release )" + tag + R"(","html_url":")" + url + R"("})";
}
// A JSON list of releases.
std::string listOf (const std::vector<std::string>& releases)
{
    std::string list ("[");
    for (const auto& r : releases)
    {
        if (list.size() > 1)
            list += ",";
        list += r;
    }
    list += "]";
    return list;
}
} // namespace

TEST_F (UpdateCheckerTest, asksForTheLatestReleaseWithTheServiceHeadersAndStoresANewerVersion)
{
    FakeReleaseServer server (200, release ("v0.6.0", false, false, "https://releases.invalid/v0.6.0"));
    UpdateChecker checker (config (server.root(), ""));

    const auto result = check (checker);
    ASSERT_TRUE (result.has_value());
    EXPECT_TRUE (result->ok);
    EXPECT_TRUE (result->updateAvailable);
    EXPECT_EQ (result->latestVersion, "0.6.0");
    EXPECT_EQ (result->releaseName, "Release v0.6.0");
    EXPECT_EQ (result->releaseUrl, "https://releases.invalid/v0.6.0");

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].rfind ("GET /repos/vashtrel/kestrune-amp/releases/latest HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE (requests[0].find ("User-Agent: KestruneBass-UpdateChecker\r\n"), std::string::npos);
    EXPECT_NE (requests[0].find ("Accept: application/vnd.github+json\r\n"), std::string::npos);
    EXPECT_NE (requests[0].find ("X-GitHub-Api-Version: 2022-11-28\r\n"), std::string::npos);

    EXPECT_EQ (store.getValue ("updateLastSeenLatest"), "0.6.0");
    EXPECT_GT (store.getValue ("updateLastCheckEpoch").getLargeIntValue(), 0);
    EXPECT_TRUE (checker.storedUpdateAvailable());
}

TEST_F (UpdateCheckerTest, scansTheReleaseListForTheNewestPublishedReleaseUnderTheTagPrefix)
{
    const auto list = listOf ({ release ("bass-v0.6.0", false, false, "https://releases.invalid/first"),
                                release ("bass-0.7.0", false, true), release ("guitar-v0.9.0"), release ("bass-v0.6.1", true) });
    FakeReleaseServer server (200, list);
    UpdateChecker checker (config (server.root(), "bass-"));

    const auto result = check (checker);
    ASSERT_TRUE (result.has_value());
    EXPECT_TRUE (result->ok);
    EXPECT_EQ (result->latestVersion, "0.6.0");
    EXPECT_EQ (result->releaseUrl, "https://releases.invalid/first");

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].rfind ("GET /repos/vashtrel/kestrune-amp/releases?per_page=20 HTTP/1.1\r\n", 0), 0u);
}

TEST_F (UpdateCheckerTest, choosesAmongTagsByVersionAndRefusesTagsThatAreNoVersion)
{
    const struct
    {
        const char* prefix;
        std::string body;
        bool ok;
        const char* version;
        const char* url;
    } cases[] {
        { "bass-", listOf ({ release ("bass-v1.2.0", false, false, "https://releases.invalid/a"), release ("bass-1.2.0", false, false, "https://releases.invalid/b") }), true, "1.2.0", "https://releases.invalid/a" },
        { "bass-", listOf ({ release ("bass-0.9.0"), release ("bass-v1.0.0", false, false, "https://releases.invalid/new") }), true, "1.0.0", "https://releases.invalid/new" },
        { "bass-", listOf ({ release ("bass-"), release ("bass-v"), release ("bass-1.2"), release ("bass-v0.0.0") }), false, "", "" },
        { "", release ("V2.0.0"), true, "2.0.0", "https://releases.invalid/vashtrel/kestrune-amp/releases/latest" },
        { "", release ("release-2"), false, "", "" },
    };

    for (const auto& c : cases)
    {
        const auto result = checkAgainst (200, c.body, c.prefix);
        ASSERT_TRUE (result.has_value()) << c.body;
        EXPECT_EQ (result->ok, c.ok) << c.body;
        EXPECT_EQ (result->latestVersion, c.version) << c.body;
        EXPECT_EQ (result->releaseUrl, c.url) << c.body;
    }
}

TEST_F (UpdateCheckerTest, failsWithoutWritingOnAMalformedAnswerOrAnErrorStatus)
{
    store.setValue ("updateLastSeenLatest", "0.9.0");
    store.setValue ("updateLastCheckEpoch", "42");

    const struct
    {
        int status;
        std::string body;
        const char* prefix;
    } cases[] {
        { 200, "{not json", "" },
        { 200, "[]", "" },                                              // a list where the latest release is an object
        { 200, release ("bass-v1.0.0"), "bass-" },                      // an object where a list is wanted
        { 200, std::string ("{\"tag_name\":\"v1.0.0\xff\xfe\"}"), "" }, // not UTF-8
        { 200, "", "" },
        { 404, release ("v1.0.0"), "" },
        { 500, listOf ({ release ("bass-v1.0.0") }), "bass-" },
    };

    for (const auto& c : cases)
    {
        const auto result = checkAgainst (c.status, c.body, c.prefix);
        ASSERT_TRUE (result.has_value()) << c.body;
        EXPECT_FALSE (result->ok) << c.body;
        EXPECT_FALSE (result->updateAvailable);
        EXPECT_TRUE (result->latestVersion.isEmpty());
    }

    EXPECT_EQ (store.getValue ("updateLastSeenLatest"), "0.9.0");
    EXPECT_EQ (store.getValue ("updateLastCheckEpoch"), "42");
}

TEST_F (UpdateCheckerTest, readsNoMoreThanOneMebibyteOfAnAnswer)
{
    // A valid release padded to 2 MiB: cut at 1 MiB it no longer parses. The longest time-out
    // leaves a slow (sanitizer) build time enough to read a whole mebibyte.
    const auto padded = R"({"tag_name":"v9.0.0","pad":")" + std::string (2 * 1048576, 'x') + R"("})";
    const auto result = checkAgainst (200, padded, "", 30000);
    ASSERT_TRUE (result.has_value());
    EXPECT_FALSE (result->ok);

    // The same release that fits is read whole.
    const auto fitting = R"({"tag_name":"v9.0.0","pad":")" + std::string (1048576 - 64, 'x') + R"("})";
    const auto whole = checkAgainst (200, fitting, "", 30000);
    ASSERT_TRUE (whole.has_value());
    EXPECT_TRUE (whole->ok);
}

TEST_F (UpdateCheckerTest, givesUpOnAServiceThatNeverAnswersWithinItsTimeOut)
{
    FakeReleaseServer server (200, "", FakeReleaseServer::Mode::hang);
    UpdateChecker checker (config (server.root(), "bass-", 1000));

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto result = check (checker);
    ASSERT_TRUE (result.has_value());
    EXPECT_FALSE (result->ok);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 8000.0);
}

TEST_F (UpdateCheckerTest, endsByItselfWhenAServiceTricklesItsHeadersOrItsAnswerForever)
{
    // The transport alone would wait on: an endless header keeps the connect going, and each
    // 1024-byte read of the trickled body takes seven seconds. The check still fails within the
    // time-out for connecting and twice the time-out for reading, with its result delivered.
    for (const auto mode : { FakeReleaseServer::Mode::trickleHeaders, FakeReleaseServer::Mode::trickleBody })
    {
        FakeReleaseServer server (200, "", mode);
        UpdateChecker checker (config (server.root(), "", 1000));

        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto result = check (checker);
        ASSERT_TRUE (result.has_value());
        EXPECT_FALSE (result->ok);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 6000.0);
        EXPECT_FALSE (checker.isChecking());
    }
}

TEST_F (UpdateCheckerTest, takesOnlyAnHttpsPageOnTheServiceHostAsTheReleasePage)
{
    const struct
    {
        const char* htmlUrl;
        const char* releaseUrl;
    } cases[] {
        { "https://releases.invalid/vashtrel/kestrune-amp/releases/tag/v0.6.0", "https://releases.invalid/vashtrel/kestrune-amp/releases/tag/v0.6.0" },
        { "HTTPS://Releases.Invalid/x", "HTTPS://Releases.Invalid/x" },
        { "http://releases.invalid/x", nullptr },
        { "file:///etc/passwd", nullptr },
        { "https://evil.invalid/x", nullptr },
        { "https://releases.invalid.evil.invalid/x", nullptr },
        { "https://releases.invalid@evil.invalid/", nullptr },
        { "https://user@releases.invalid/x", nullptr },
        { "https://releases.invalid\\@evil.invalid/", nullptr },
        { "https://releases.invalid/x y", nullptr },
        { "javascript:alert(1)", nullptr },
    };

    for (const auto& c : cases)
    {
        const auto result = checkAgainst (200, release ("v0.6.0", false, false, c.htmlUrl), "");
        ASSERT_TRUE (result.has_value()) << c.htmlUrl;
        EXPECT_TRUE (result->ok) << c.htmlUrl;
        EXPECT_EQ (result->releaseUrl, c.releaseUrl != nullptr ? c.releaseUrl : "https://releases.invalid/vashtrel/kestrune-amp/releases/latest")
            << c.htmlUrl;
    }
}

TEST_F (UpdateCheckerTest, aDestroyedCheckerCancelsItsHangingRequestWithinTheTimeOutAndThreeSeconds)
{
    FakeReleaseServer server (200, "", FakeReleaseServer::Mode::hang);
    bool called = false;
    double destroyed = 0.0;

    {
        UpdateChecker checker (config (server.root(), "bass-", 5000));
        checker.checkNow ([&called] (const UpdateChecker::Result&) { called = true; });
        kestrune::testing::runMessagesUntil ([&server] { return ! server.requests().empty(); }, deliveryWaitMs);
        destroyed = juce::Time::getMillisecondCounterHiRes();
    }

    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - destroyed, 8000.0);
    kestrune::testing::pumpMessages (50);
    EXPECT_FALSE (called);
}

TEST_F (UpdateCheckerTest, aCheckWithoutNewerReleaseClearsTheMarkAndAnOfflineCheckKeepsIt)
{
    store.setValue ("updateLastSeenLatest", "0.9.0");

    const auto offlineRoot = [] { FakeReleaseServer gone (200, ""); return gone.root(); }(); // closed again
    UpdateChecker offline (config (offlineRoot, ""));
    const auto failed = check (offline);
    ASSERT_TRUE (failed.has_value());
    EXPECT_FALSE (failed->ok);
    EXPECT_EQ (store.getValue ("updateLastSeenLatest"), "0.9.0");
    EXPECT_FALSE (store.containsKey ("updateLastCheckEpoch"));

    const auto same = checkAgainst (200, release ("v0.5.0"), "");
    ASSERT_TRUE (same.has_value());
    EXPECT_TRUE (same->ok);
    EXPECT_FALSE (same->updateAvailable);
    EXPECT_FALSE (store.containsKey ("updateLastSeenLatest"));
    EXPECT_TRUE (store.containsKey ("updateLastCheckEpoch"));
}

TEST_F (UpdateCheckerTest, twoChecksInARowMakeOneRequestAndCallOnlyTheSecondCallback)
{
    FakeReleaseServer server (200, release ("v0.6.0"));
    UpdateChecker checker (config (server.root(), ""));

    int first = 0, second = 0;
    checker.checkNow ([&first] (const UpdateChecker::Result&) { ++first; });
    checker.checkNow ([&second] (const UpdateChecker::Result&) { ++second; });
    kestrune::testing::runMessagesUntil ([&second] { return second > 0; }, deliveryWaitMs);

    EXPECT_EQ (first, 0);
    EXPECT_EQ (second, 1);
    EXPECT_EQ (server.requests().size(), 1u);
}

TEST_F (UpdateCheckerTest, forgetsAnAnnouncedReleaseOnceItIsInstalledAndNamesTheReleasePage)
{
    UpdateChecker checker (config ("http://127.0.0.1:9", "bass-"));
    EXPECT_EQ (checker.releasePageUrl(), "https://releases.invalid/vashtrel/kestrune-amp/releases");

    store.setValue ("updateLastSeenLatest", "0.6.0");
    store.saveIfNeeded();
    checker.forgetInstalledRelease();
    EXPECT_EQ (store.getValue ("updateLastSeenLatest"), "0.6.0");
    EXPECT_TRUE (checker.storedUpdateAvailable());

    store.setValue ("updateLastSeenLatest", "0.5.0");
    store.saveIfNeeded();
    checker.forgetInstalledRelease();
    EXPECT_FALSE (store.containsKey ("updateLastSeenLatest"));
    EXPECT_FALSE (checker.storedUpdateAvailable());
}

TEST_F (UpdateCheckerTest, keepsItsTimeOutWithinOneToThirtySeconds)
{
    EXPECT_EQ (UpdateChecker (config ("http://127.0.0.1:9", "", 10)).getConfig().timeoutMs, 1000);
    EXPECT_EQ (UpdateChecker (config ("http://127.0.0.1:9", "", 90000)).getConfig().timeoutMs, 30000);
}
