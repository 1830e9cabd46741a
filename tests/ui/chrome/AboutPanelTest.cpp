#include "ComponentImage.h"
#include "FakeReleaseServer.h"
#include "GoldenImage.h"
#include "MenuCatcher.h"
#include "MessageLoop.h"
#include "SyntheticInput.h"
#include "chrome/AboutOverlay.h"
#include "chrome/AboutPanel.h"
#include "chrome/ExternalOpener.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using kestrune::testing::FakeReleaseServer;
using wendmark::appkit::UpdateChecker;
using wendmark::appkit::VersionBadge;

namespace
{
const juce::File aboutGoldens (KESTRUNE_GOLDEN_DIR);

// A store, a checker against a loopback root and a badge, with a fixed build for stable pictures.
struct BadgeFixture
{
    explicit BadgeFixture (const std::string& apiRoot = "http://127.0.0.1:9", const juce::String& version = "0.5.0")
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "update";
        options.filenameSuffix = "settings";
        store = std::make_unique<juce::PropertiesFile> (
            juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("update", ".settings"), options);

        UpdateChecker::Config c;
        c.repository = "vashtrel/kestrune-amp";
        c.tagPrefix = "";
        c.productName = "KestruneBass";
        c.currentVersion = version;
        c.store = [this] { return store.get(); };
        c.lastSeenKey = "updateLastSeenLatest";
        c.lastCheckKey = "updateLastCheckEpoch";
        c.autoCheckKey = "updateAutoCheck";
        c.timeoutMs = 1000;
        c.releaseApiRoot = apiRoot;
        c.repositoryHost = "https://releases.invalid";
        checker = std::make_unique<UpdateChecker> (c);

        config = kestruneamp::aboutConfig ("KestruneBass", "https://vashtrel.com/kestrunebass/?utm_source=x",
                                           kestruneamp::aboutLinkQuery ("KestruneBass"));
        config.buildCommit = "abc1234";
        config.buildTime = 20240229120000;
        config.buildDirty = false;
        config.builtBy = "builder";
        config.architecture = "x86_64";
        config.credits[5].version = "v7.0.5";
    }

    std::unique_ptr<VersionBadge> badge()
    {
        return std::make_unique<VersionBadge> (*checker, config, "VST3");
    }

    std::unique_ptr<juce::PropertiesFile> store;
    std::unique_ptr<UpdateChecker> checker;
    VersionBadge::Config config;
};

// The build time reads in the local zone: the pictures are taken in UTC wherever they run.
struct UtcWhilePainting
{
    UtcWhilePainting()
    {
        if (const char* zone = std::getenv ("TZ"))
            previous = zone;
        ::setenv ("TZ", "UTC0", 1);
        ::tzset();
    }
    ~UtcWhilePainting()
    {
        if (previous.empty())
            ::unsetenv ("TZ");
        else
            ::setenv ("TZ", previous.c_str(), 1);
        ::tzset();
    }
    std::string previous;
};

bool waitFor (const std::function<bool()>& condition)
{
    return kestrune::testing::runMessagesUntil (condition, 60000);
}
} // namespace

TEST (AboutPanel, isAsHighAsItsRowsNoticeAndSupportArea)
{
    BadgeFixture fixture;
    fixture.config.notice = {};
    auto badge = fixture.badge();
    auto panel = badge->makePanel();
    EXPECT_EQ (panel->rowCount(), 7);
    EXPECT_EQ (panel->getHeight(), 346 + 18 * 7 + 18); // the product link's own line
    EXPECT_GE (panel->getWidth(), 512 + 48);

    fixture.config.productUrl = {};
    EXPECT_EQ (fixture.badge()->makePanel()->getHeight(), 346 + 18 * 7);

    fixture.config.supportUrl = {};
    EXPECT_EQ (fixture.badge()->makePanel()->getHeight(), 346 + 18 * 7 - 72);

    fixture.config.notice = "One line of notice.";
    const auto withNotice = fixture.badge()->makePanel()->getHeight() - (346 + 18 * 7 - 72);
    EXPECT_GT (withNotice, 18 + 13);
    EXPECT_LT (withNotice, 18 + 13 * 3);
}

TEST (AboutPanel, aManualCheckDisablesTheButtonUntilTheAnswerAndWordsEachOutcome)
{
    const struct
    {
        std::string body;
        const char* status;
        bool download;
    } cases[] {
        { R"({"tag_name":"v0.6.0","html_url":"https://releases.invalid/tag/v0.6.0"})", nullptr, true },
        { R"({"tag_name":"v0.5.0"})", "\xe2\x9c\x93 Up to date", false },
        { "{not json", "Couldn\xe2\x80\x99t check (offline?)", false },
    };

    for (const auto& c : cases)
    {
        FakeReleaseServer server (200, c.body);
        BadgeFixture fixture (server.root());
        auto badge = fixture.badge();
        auto panel = badge->makePanel();

        panel->runCheck();
        EXPECT_FALSE (panel->checkForUpdates().isEnabled());
        EXPECT_EQ (panel->status().getText(), juce::String::fromUTF8 ("Checking\xe2\x80\xa6"));
        panel->runCheck(); // a second click finds the button disabled in the real panel; no second query either way
        ASSERT_TRUE (waitFor ([&] { return panel->checkForUpdates().isEnabled(); })) << c.body;
        EXPECT_EQ (server.requests().size(), 1u);

        EXPECT_EQ (panel->download().isVisible(), c.download) << c.body;
        if (c.download)
        {
            EXPECT_EQ (panel->download().getButtonText(), juce::String::fromUTF8 ("\xe2\x86\x91 Update available: v0.6.0  \xe2\x80\x94  Download"));
            EXPECT_EQ (panel->download().getAddress().toString (false), "https://releases.invalid/tag/v0.6.0");
        }
        else
        {
            EXPECT_EQ (panel->status().getText(), juce::String::fromUTF8 (c.status)) << c.body;
        }
    }
}

TEST (AboutPanel, aReleaseCandidateShowsTheLatestReleaseNotAnUpdate)
{
    BadgeFixture fixture ("http://127.0.0.1:9", "0.5.0-rc1");
    fixture.store->setValue ("updateLastSeenLatest", "0.5.0");
    auto badge = fixture.badge();
    auto panel = badge->makePanel();
    EXPECT_FALSE (panel->isReleaseBuild());
    ASSERT_TRUE (panel->download().isVisible());
    EXPECT_EQ (panel->download().getButtonText(), juce::String::fromUTF8 ("Latest release: v0.5.0  \xe2\x80\x94  Download"));
    EXPECT_EQ (panel->download().getAddress().toString (false), "https://releases.invalid/vashtrel/kestrune-amp/releases/latest");
}

TEST (AboutPanel, aClickInTheTableCopiesTheStampAndShowsCopiedFor27Ticks)
{
    BadgeFixture fixture;
    auto badge = fixture.badge();
    auto panel = badge->makePanel();
    const auto inTable = panel->tableBounds().getCentre().toFloat();

    kestrune::testing::click (*panel, inTable);
    EXPECT_TRUE (panel->isCopiedShown());
    EXPECT_TRUE (panel->copyTextForClipboard().startsWith ("KestruneBass"));
    for (int i = 0; i < 26; ++i)
        panel->tick();
    EXPECT_TRUE (panel->isCopiedShown());
    panel->tick();
    EXPECT_FALSE (panel->isCopiedShown());

    kestrune::testing::MenuCatcher menus;
    kestrune::testing::rightClick (*panel, inTable);
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (kestrune::testing::menuLines (menus.last().menu), (std::vector<std::string> { "Copy build stamp #1" }));
    menus.last().choose (1);
    EXPECT_TRUE (panel->isCopiedShown());
}

TEST (AboutPanel, theHintStripNamesTheLinkUnderTheMouseAndLinksOpenThroughTheLauncher)
{
    BadgeFixture fixture;
    auto badge = fixture.badge();
    auto panel = badge->makePanel();

    auto& tag = panel->row (1).versionLink; // wendmark-core's release tag
    panel->mouseEnter (kestrune::testing::mouseEventAt (tag, { 2.0f, 2.0f }));
    EXPECT_EQ (panel->hintText(), "https://releases.invalid/vashtrel/wendmark-core/releases/tag/v0.67.0");
    auto& commit = panel->row (0).commitLink;
    panel->mouseEnter (kestrune::testing::mouseEventAt (commit, { 2.0f, 2.0f }));
    EXPECT_EQ (panel->hintText(), "https://releases.invalid/vashtrel/kestrune-amp/commit/abc1234");
    panel->mouseExit (kestrune::testing::mouseEventAt (tag, { 2.0f, 2.0f })); // not the hovered one
    EXPECT_FALSE (panel->hintText().isEmpty());
    panel->mouseExit (kestrune::testing::mouseEventAt (commit, { 2.0f, 2.0f }));
    EXPECT_TRUE (panel->hintText().isEmpty());
    panel->mouseEnter (kestrune::testing::mouseEventAt (panel->autoCheck(), { 2.0f, 2.0f }));
    EXPECT_TRUE (panel->hintText().isEmpty());

    std::vector<juce::String> opened;
    const auto previous = kestruneamp::setExternalOpener ([&opened] (const juce::String& url) { opened.push_back (url); return true; });
    commit.triggerClick();
    kestrune::testing::pumpMessages (20);
    kestruneamp::setExternalOpener (previous);
    EXPECT_EQ (opened, (std::vector<juce::String> { "https://releases.invalid/vashtrel/kestrune-amp/commit/abc1234" }));
}

TEST (AboutPanel, theDailyToggleWritesTheStore)
{
    BadgeFixture fixture;
    auto badge = fixture.badge();
    auto panel = badge->makePanel();
    EXPECT_FALSE (panel->autoCheck().getToggleState());
    panel->autoCheck().triggerClick();
    kestrune::testing::pumpMessages (20);
    EXPECT_TRUE (fixture.store->getBoolValue ("updateAutoCheck", false));
}

TEST (AboutPanel, paintsInTheOverlayAndInACallOut)
{
    const UtcWhilePainting utc;
    BadgeFixture fixture;
    auto badge = fixture.badge();
    auto panel = badge->makePanel();
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (*panel), aboutGoldens.getChildFile ("about_panel_callout.png")));

    panel->inOverlay = true;
    panel->close().setVisible (true);
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (*panel), aboutGoldens.getChildFile ("about_panel_overlay.png")));
}

TEST (VersionBadge, isGreyWithoutAStoredReleaseAndLinkColouredWithADotWithOne)
{
    BadgeFixture fixture;
    auto badge = fixture.badge();
    badge->setSize (90, 34);
    EXPECT_TRUE (badge->getTooltip().startsWith ("KestruneBass v0.5.0 (VST3)"));
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (*badge), aboutGoldens.getChildFile ("badge_plain.png")));

    fixture.store->setValue ("updateLastSeenLatest", "0.6.0");
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (*badge), aboutGoldens.getChildFile ("badge_update.png")));

    // A press released outside the badge opens nothing.
    badge->mouseUp (kestrune::testing::mouseEventAt (*badge, { 95.0f, 10.0f }));
    EXPECT_EQ (badge->openOverlay(), nullptr);
}

TEST (AboutOverlay, coversTheHostCentresThePanelAndClosesOnceForTwoEscapes)
{
    BadgeFixture fixture;
    juce::Component host;
    host.setSize (900, 800);
    auto badge = fixture.badge();
    host.addAndMakeVisible (*badge);
    badge->setBounds (10, 10, 90, 34);

    badge->showAbout (&host);
    auto* overlay = badge->openOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getBounds(), host.getLocalBounds());
    auto& panel = overlay->aboutPanel();
    EXPECT_TRUE (panel.inOverlay);
    EXPECT_TRUE (panel.close().isVisible());
    EXPECT_EQ (panel.getX(), (900 - panel.getWidth()) / 2);

    host.setSize (1000, 900);
    EXPECT_EQ (overlay->getBounds(), host.getLocalBounds());
    EXPECT_EQ (panel.getY(), (900 - panel.getHeight()) / 2);

    EXPECT_FALSE (overlay->keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_NE (badge->openOverlay(), nullptr); // the closes are posted
    kestrune::testing::pumpMessages (50);
    EXPECT_EQ (badge->openOverlay(), nullptr);
    EXPECT_EQ (host.getNumChildComponents(), 1);

    // A badge destroyed before its posted close: the close finds nothing.
    badge->showAbout (&host);
    badge->openOverlay()->aboutPanel().close().triggerClick();
    badge.reset();
    kestrune::testing::pumpMessages (50);
    EXPECT_EQ (host.getNumChildComponents(), 0);
}
