// Runs on a virtual screen (label "xvfb"): what the framework does only with a display server.
#include "kit/DisplayProvider.h"
#include "kit/ShowMenuAsync.h"

#include "MessageLoop.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

TEST (Screen, theDesktopReportsTheVirtualScreenAsItsMainDisplay)
{
    const auto main = displayProvider().mainDisplay();
    ASSERT_TRUE (main.has_value());
    EXPECT_EQ (main->totalArea, juce::Rectangle<int> (0, 0, 1920, 1080));
    EXPECT_TRUE (main->totalArea.contains (main->userArea));
}

TEST (Screen, aMenuShownOnTheScreenAnswersZeroWhenDismissed)
{
    juce::Component owner;
    owner.setBounds (100, 100, 200, 100);
    owner.addToDesktop (0);
    owner.setVisible (true);

    juce::PopupMenu menu;
    menu.addItem (1, "ON", true, true);
    int answer = -1;
    const auto windowsBefore = juce::Desktop::getInstance().getNumComponents();
    showMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&owner), [&answer] (int result) { answer = result; });

    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([windowsBefore] { return juce::Desktop::getInstance().getNumComponents() > windowsBefore; }, 5000))
        << "the menu opened a window of its own";
    EXPECT_EQ (answer, -1);
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&answer] { return answer == 0; }, 5000));
    owner.removeFromDesktop();
}
