#include "AmpPanelFixture.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

using kestrune::testing::AmpPanelFixture;

// A host that closes the editor on the screen: every child leaves the showing panel, and each leave
// tells the panel, which sets its tags' alpha. They all leave while the destructor's body runs,
// none later, when the members go one by one and the tags are partly gone.
TEST (CapturedBlockPanelScreen, closedOnTheScreenItsChildrenLeaveWhileEveryMemberIsThere)
{
    AmpPanelFixture f (kestrune::testing::oneDevice());
    auto& panel = *f.panel;
    panel.addToDesktop (0);
    panel.setVisible (true);
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return panel.pageTagView().isShowing(); }, 30000))
        << "the panel did not show on the screen";

    const int before = kestruneamp::CapturedBlockPanel::lateChildLeaves();
    f.panel.reset();
    EXPECT_EQ (kestruneamp::CapturedBlockPanel::lateChildLeaves() - before, 0)
        << "children left the panel after its destructor's body, among members already destroyed";
}
