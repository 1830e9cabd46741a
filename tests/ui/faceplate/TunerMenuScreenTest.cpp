#include "EditorFixture.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

using kestrune::testing::EditorFixture;

TEST (TunerMenuOnScreen, popsUpAndTheEditorClosesWithItOpen)
{
    EditorFixture f;
    auto& editor = f.open();
    editor.addToDesktop (0);
    editor.setVisible (true);
    auto& desktop = juce::Desktop::getInstance();
    const int before = desktop.getNumComponents();

    const float mute = f.value ("tuner_mute");
    editor.showTunerMenu (editor.getScreenBounds().getCentre());
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return desktop.getNumComponents() > before; }, 5000));

    editor.removeFromDesktop();
    f.editor.reset();
    kestrune::testing::runMessagesUntil ([] { return false; }, 200);
    juce::PopupMenu::dismissAllActiveMenus(); // its answer finds the editor gone
    kestrune::testing::runMessagesUntil ([] { return false; }, 200);
    EXPECT_EQ (f.value ("tuner_mute"), mute);
}
