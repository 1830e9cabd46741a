#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The dialogs and pages an editor opens: message boxes, questions, text prompts, file choosers
// and web pages. Editors never open them directly but through the one process-wide service, so a
// test can answer each synchronously (and see what was asked) by installing its own. The default
// service shows the framework's asynchronous windows and opens pages through the platform's
// launcher (http and https only, an argument vector, never a shell). Message thread.
//
// Every dialog belongs to an editor. A box is associated with its owner (the editor, or a component
// of it), so it opens over the editor in a host's window too, not in the middle of the screen. A file
// chooser lives in a slot its editor holds: the next choice through the same slot replaces it, and
// the slot's end, with its editor, closes the dialog, whose callback then never runs. When a dialog
// of the default service closes, the keyboard goes back to its editor's window if it went nowhere
// (KeyboardReturn, kit/FaceFocus.h).
namespace kestruneamp
{
class UiServices
{
public:
    virtual ~UiServices() = default;

    // A box with one "OK" button and no result; warning picks the warning icon, else the info one.
    virtual void showMessage (juce::Component& owner, bool warning, const juce::String& title, const juce::String& message) = 0;
    // A question with two buttons; the answer is true for the first, false for the second or a
    // dismissal.
    virtual void askQuestion (juce::Component& owner, const juce::String& title, const juce::String& message,
                              const juce::String& yes, const juce::String& no, std::function<void (bool)> answer) = 0;
    // A text field with "OK" and "Cancel": OK calls back with the text, Cancel calls nothing.
    virtual void askText (juce::Component& owner, const juce::String& title, const juce::String& initialText,
                          std::function<void (const juce::String&)> onOk) = 0;

    // A file chooser: its title, the file or folder it starts at, its patterns ("*.wav;*.zip") and
    // the framework's chooser flags. The callback receives the chosen files, none when cancelled.
    struct FileQuery
    {
        juce::String title;
        juce::File start;
        juce::String patterns;
        int flags = 0;
    };
    // An editor's place for one kind of chooser while its dialog is open (the framework's chooser
    // must outlive its asynchronous dialog).
    using ChooserSlot = std::unique_ptr<juce::FileChooser>;
    virtual void chooseFiles (ChooserSlot& slot, const FileQuery& query, std::function<void (const juce::Array<juce::File>&)> chosen) = 0;

    // Opens a web page in the default browser; false when it was refused or could not start.
    virtual bool openPage (const juce::String& url) = 0;
};

// The service in use: the installed one, else the default.
UiServices& uiServices();

// Installs a service (null: the default again) until the scope ends; for tests and tools.
class ScopedUiServices
{
public:
    explicit ScopedUiServices (UiServices& services);
    ~ScopedUiServices();

private:
    UiServices* previous;
    JUCE_DECLARE_NON_COPYABLE (ScopedUiServices)
};

// Until the scope ends, the default service's file choosers are the framework's own windows even
// where the platform has dialogs of its own (zenity, kdialog, each in a process of its own): a test
// sees them on the desktop. Message thread.
class ScopedFrameworkChoosers
{
public:
    ScopedFrameworkChoosers();
    ~ScopedFrameworkChoosers();

private:
    bool previous;
    JUCE_DECLARE_NON_COPYABLE (ScopedFrameworkChoosers)
};
} // namespace kestruneamp
