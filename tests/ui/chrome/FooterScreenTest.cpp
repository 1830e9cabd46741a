#include "MessageLoop.h"
#include "SyntheticInput.h"
#include "chrome/Footer.h"
#include "chrome/LoadBreakdown.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

namespace
{
int callOutsOnScreen()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)) != nullptr)
            ++count;
    return count;
}

// A window on the virtual screen holding a footer.
struct FooterWindow
{
    FooterWindow()
    {
        footer = std::make_unique<Footer> (processor);
        window.setBounds (100, 100, 800, 200);
        window.addAndMakeVisible (*footer);
        footer->setBounds (0, 150, 760, 26);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        kestrune::testing::pumpMessages (50);
    }
    ~FooterWindow() { footer.reset(); }

    AmpProcessor processor { editions::kestruneBass() };
    juce::Component window;
    std::unique_ptr<Footer> footer;
};
} // namespace

TEST (FooterScreen, twoClicksOnTheLoadLeaveOneReportOpen)
{
    FooterWindow fixture;
    kestrune::testing::click (fixture.footer->dspTarget(), { 5.0f, 5.0f });
    kestrune::testing::pumpMessages (50);
    ASSERT_NE (fixture.footer->openReport(), nullptr);
    kestrune::testing::click (fixture.footer->dspTarget(), { 5.0f, 5.0f });
    kestrune::testing::pumpMessages (100);
    EXPECT_EQ (callOutsOnScreen(), 1);
    fixture.footer->openReport()->dismiss();
    kestrune::testing::pumpMessages (100);
    EXPECT_EQ (callOutsOnScreen(), 0);
}

TEST (FooterScreen, aFooterClosedWithItsReportOpenLeavesAnInertReportThatGoesWithItsCallOut)
{
    auto fixture = std::make_unique<FooterWindow>();
    kestrune::testing::click (fixture->footer->dspTarget(), { 5.0f, 5.0f });
    kestrune::testing::pumpMessages (50);
    juce::Component::SafePointer<juce::CallOutBox> box (fixture->footer->openReport());
    ASSERT_NE (box, nullptr);
    LoadBreakdown* report = nullptr;
    for (auto* child : box->getChildren())
        if (auto* r = dynamic_cast<LoadBreakdown*> (child))
            report = r;
    ASSERT_NE (report, nullptr);

    fixture->footer.reset(); // the editor closes
    EXPECT_TRUE (report->detached);
    fixture.reset(); // and the processor goes: the report must not read it again
    kestrune::testing::pumpMessages (200);
    EXPECT_EQ (box, nullptr);
    EXPECT_EQ (callOutsOnScreen(), 0);
}

TEST (FooterScreen, theBadgeOpensItsPanelInACallOutOnARelease)
{
    FooterWindow fixture;
    auto& badge = fixture.footer->versionBadge();
    badge.mouseUp (kestrune::testing::mouseEventAt (badge, { 2.0f, 2.0f }));
    kestrune::testing::pumpMessages (50);

    // The call-out is a child of the badge's window, pointing at the badge.
    juce::CallOutBox* box = nullptr;
    for (auto* child : fixture.window.getChildren())
        if (auto* b = dynamic_cast<juce::CallOutBox*> (child))
            box = b;
    ASSERT_NE (box, nullptr);
    box->dismiss();
    kestrune::testing::pumpMessages (100);
}
