#include "faceplate/IrTreeView.h"

#include "MessageLoop.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kestruneamp;

// The new-folder prompt is a modal window on the desktop; it makes the folder on OK and closes with
// the view that opened it, answering nothing.
TEST (IrTreeViewScreen, theNewFolderPromptMakesTheFolderAndClosesWithTheView)
{
    auto view = std::make_unique<IrTreeView> ("Bass IRs");
    const auto root = view->userFolder();
    view->newFolderPrompt (root);
    kestrune::testing::drainMessages();
    auto* prompt = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (prompt, nullptr);
    prompt->getTextEditor ("v")->setText ("Cabs");
    prompt->exitModalState (1);
    kestrune::testing::drainMessages();
    EXPECT_TRUE (root.getChildFile ("Cabs").isDirectory());

    view->newFolderPrompt (root);
    kestrune::testing::drainMessages();
    prompt = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (prompt, nullptr);
    prompt->getTextEditor ("v")->setText ("Late");
    view.reset();
    kestrune::testing::drainMessages();
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_FALSE (root.getChildFile ("Late").exists());
}
