#include "MessageLoop.h"
#include "ServerInput.h"

#include "chrome/UiServices.h"
#include "kit/HeldInput.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <functional>
#include <vector>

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

// The button of the dialog (the modal window in front) with the text, wherever it lies in it.
juce::Button* buttonOf (juce::Component& dialog, const juce::String& text)
{
    for (auto* child : dialog.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text && button->isShowing())
            return button;
        if (auto* inner = buttonOf (*child, text))
            return inner;
    }
    return nullptr;
}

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

// Each of the editor's dialogs closed with a click on one of its buttons, on a screen without a
// window manager: the dialog's window took the X keyboard focus as it opened, and once it is gone
// the editor's window has it back, and its keys, wherever the pointer is. A dialog opened on the
// answer keeps the focus until it closes in its turn.
TEST (UiServices, theKeyboardComesBackToTheEditorWhenEachDialogCloses)
{
    constexpr int eventWait = 30000; // each wait ends as soon as its event is in
    kestrune::testing::ServerInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    const ScopedFrameworkChoosers frameworkWindows;
    // The test's waits ask the server for the focus, which reads the input before the answer into
    // the X library's queue: the editor lets it through as every editor's keeper does.
    struct KeyedEditor : juce::Component
    {
        bool keyPressed (const juce::KeyPress&) override
        {
            ++keys;
            return true;
        }
        int keys = 0;
        HeldInputWatch heldInput;
    };
    KeyedEditor editor;
    editor.setWantsKeyboardFocus (true);
    editor.setBounds (200, 150, 600, 400);
    editor.addToDesktop (0);
    editor.setVisible (true);
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&editor] { return editor.isShowing() && editor.getPeer() != nullptr; }, eventWait));

    auto& services = uiServices();
    UiServices::ChooserSlot chooser;
    struct Dialog
    {
        const char* what;
        std::function<void()> open;
        std::vector<const char*> clicks; // one button for each dialog that opens in turn
    };
    const Dialog dialogs[] {
        { "message", [&] { services.showMessage (editor, true, "Not saved", "/nowhere"); }, { "OK" } },
        { "question", [&] { services.askQuestion (editor, "Delete preset", "Delete \"Warm\"?", "Delete", "Cancel", [] (bool) {}); }, { "Cancel" } },
        { "text", [&] { services.askText (editor, "Save preset", "Warm", [] (const juce::String&) {}); }, { "OK" } },
        { "chooser", [&] { services.chooseFiles (chooser, { "Save the capture", {}, "*.nam", juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles }, [] (const juce::Array<juce::File>&) {}); }, { "Cancel" } },
        { "text whose answer fails",
          [&] { services.askText (editor, "Save preset", "Warm", [&] (const juce::String&) { services.showMessage (editor, true, "Not saved", "/nowhere"); }); },
          { "OK", "OK" } },
    };
    const auto away = juce::Point<int> (10, 10); // outside the editor: a key goes to the focus window
    for (const auto& dialog : dialogs)
    {
        SCOPED_TRACE (dialog.what);
        input.focus (editor.getWindowHandle());
        ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&editor] { return editor.getPeer()->isFocused(); }, eventWait));
        editor.grabKeyboardFocus();
        dialog.open();
        juce::Component::SafePointer<juce::Component> answered;
        for (const auto* click : dialog.clicks)
        {
            juce::Button* button = nullptr;
            const auto inFront = [&] {
                auto* modal = juce::Component::getCurrentlyModalComponent();
                button = modal != nullptr && modal != answered ? buttonOf (*modal, click) : nullptr;
                return button != nullptr && modal->getPeer() != nullptr && modal->getPeer()->isFocused();
            };
            ASSERT_TRUE (kestrune::testing::runMessagesUntil (inFront, eventWait)) << "no dialog with \"" << click << "\" took the keyboard";
            answered = juce::Component::getCurrentlyModalComponent();
            input.click (button->localPointToGlobal (button->getLocalBounds().getCentre()));
        }
        ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&editor] { return kestrune::testing::windowsShownBesides (editor) == 0; }, eventWait))
            << "the dialog did not close";
        input.move (away);
        EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&editor] { return editor.getPeer()->isFocused(); }, eventWait))
            << "the editor's window did not get the X keyboard focus back";
        const auto keys = editor.keys;
        input.press (XK_g);
        EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&] { return editor.keys > keys; }, eventWait)) << "the key did not reach the editor";
    }
    editor.removeFromDesktop();
}
