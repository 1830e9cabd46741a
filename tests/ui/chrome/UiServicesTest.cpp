#include "MessageLoop.h"

#include "chrome/UiServices.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kestruneamp;

namespace
{
// An editor as a host shows it: a component of its own on the desktop, near the screen's corner,
// in no window of the framework's.
struct HostedEditor
{
    HostedEditor()
    {
        editor.setBounds (30, 30, 600, 400);
        editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor.setVisible (true);
    }
    ~HostedEditor() { editor.removeFromDesktop(); }

    juce::Component editor;
};

int openChooserDialogs()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)); box != nullptr && box->isVisible())
            ++count;
    return count;
}
} // namespace

TEST (UiServices, everyBoxOpensOverTheEditorThatAsks)
{
    HostedEditor hosted;
    auto& editor = hosted.editor;
    auto& services = uiServices();
    const std::pair<const char*, std::function<void()>> boxes[] {
        { "message", [&] { services.showMessage (editor, true, "Not saved", "/nowhere"); } },
        { "question", [&] { services.askQuestion (editor, "Delete preset", "Delete \"Warm\"?", "Delete", "Cancel", [] (bool) {}); } },
        { "text", [&] { services.askText (editor, "Save preset", "Warm", [] (const juce::String&) {}); } },
    };
    for (const auto& [what, open] : boxes)
    {
        open();
        auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (box, nullptr) << what;
        EXPECT_TRUE (editor.getScreenBounds().contains (box->getScreenBounds().getCentre()))
            << what << ": " << box->getScreenBounds().toString() << " over " << editor.getScreenBounds().toString();
        box->exitModalState (0);
        kestrune::testing::drainMessages();
    }
}

TEST (UiServices, eachChooserSlotKeepsItsOwnDialogUntilTheSlotEnds)
{
    // The platform's own dialogs (zenity, kdialog) run in processes of their own; the framework's
    // windows show the slots on every machine.
    const ScopedFrameworkChoosers frameworkWindows;
    int calls = 0;
    const auto count = [&calls] (const juce::Array<juce::File>&) { ++calls; };
    const UiServices::FileQuery query { "Save the capture", {}, "*.nam", juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles };
    UiServices::ChooserSlot first, second; // two editors' choosers
    auto& services = uiServices();

    services.chooseFiles (first, query, count);
    services.chooseFiles (second, query, count);
    EXPECT_EQ (openChooserDialogs(), 2) << "one editor's chooser leaves the other's open";
    services.chooseFiles (first, query, count);
    EXPECT_EQ (openChooserDialogs(), 2) << "a slot's new chooser replaces its old one";

    first.reset(); // its editor closes
    kestrune::testing::drainMessages();
    EXPECT_EQ (openChooserDialogs(), 1);
    second.reset();
    kestrune::testing::drainMessages();
    EXPECT_EQ (openChooserDialogs(), 0);
    EXPECT_EQ (calls, 0);
}
