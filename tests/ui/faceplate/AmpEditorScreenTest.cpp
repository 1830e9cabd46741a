// Runs on a virtual screen of 1280 × 720 (label "xvfb"): the window's opening size from the
// desktop's own display list.
#include "EditorFixture.h"

#include "kit/DisplayProvider.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

TEST (AmpEditorScreen, opensAt1140By660OnA1280By720Screen)
{
    const auto main = displayProvider().mainDisplay();
    ASSERT_TRUE (main.has_value());
    ASSERT_EQ (main->userArea, juce::Rectangle<int> (0, 0, 1280, 720));

    kestrune::testing::EditorFixture fixture;
    auto& editor = fixture.open();
    editor.addToDesktop (0);
    editor.setVisible (true);
    EXPECT_EQ (editor.getWidth(), 1140);
    EXPECT_EQ (editor.getHeight(), 660);
    EXPECT_EQ (editor.logicalWidth(), 1226);
    editor.removeFromDesktop();
}
