#include "UiServices.h"

#include "ExternalOpener.h"
#include "TextPrompt.h"
#include "kit/FaceFocus.h"

namespace kestruneamp
{
namespace
{
bool frameworkChoosers = false; // message thread

class WindowServices final : public UiServices
{
public:
    void showMessage (juce::Component& owner, bool warning, const juce::String& title, const juce::String& message) override
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (warning ? juce::MessageBoxIconType::WarningIcon
                                                                 : juce::MessageBoxIconType::InfoIcon)
                                          .withTitle (title)
                                          .withMessage (message)
                                          .withButton ("OK")
                                          .withAssociatedComponent (&owner),
                                      [back = KeyboardReturn (&owner)] (int) { back.afterClosing(); });
    }

    void askQuestion (juce::Component& owner, const juce::String& title, const juce::String& message, const juce::String& yes,
                      const juce::String& no, std::function<void (bool)> answer) override
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                          .withTitle (title)
                                          .withMessage (message)
                                          .withButton (yes)
                                          .withButton (no)
                                          .withAssociatedComponent (&owner),
                                      [answer = std::move (answer), back = KeyboardReturn (&owner)] (int result) {
                                          if (answer)
                                              answer (result == 1);
                                          back.afterClosing();
                                      });
    }

    void askText (juce::Component& owner, const juce::String& title, const juce::String& initialText,
                  std::function<void (const juce::String&)> onOk) override
    {
        const KeyboardReturn back (&owner);
        // Whichever button closes it (the prompt's own callback runs on OK only).
        if (auto prompt = wendmark::appkit::textPrompt (title, initialText, std::move (onOk), &owner); prompt != nullptr)
            back.whenClosed (*prompt);
    }

    void chooseFiles (ChooserSlot& slot, const FileQuery& query, std::function<void (const juce::Array<juce::File>&)> chosen) override
    {
        // The slot's earlier chooser, and its dialog, go first.
        slot = std::make_unique<juce::FileChooser> (query.title, query.start, query.patterns, ! frameworkChoosers);
        slot->launchAsync (query.flags, [chosen = std::move (chosen), back = KeyboardReturn()] (const juce::FileChooser& chooser) {
            if (chosen)
                chosen (chooser.getResults());
            back.afterClosing();
        });
    }

    bool openPage (const juce::String& url) override { return openExternalUrl (url); }
};

UiServices* installed = nullptr; // message thread
} // namespace

UiServices& uiServices()
{
    if (installed != nullptr)
        return *installed;
    static WindowServices windows;
    return windows;
}

ScopedUiServices::ScopedUiServices (UiServices& services)
    : previous (installed)
{
    installed = &services;
}

ScopedUiServices::~ScopedUiServices()
{
    installed = previous;
}

ScopedFrameworkChoosers::ScopedFrameworkChoosers()
    : previous (frameworkChoosers)
{
    frameworkChoosers = true;
}

ScopedFrameworkChoosers::~ScopedFrameworkChoosers()
{
    frameworkChoosers = previous;
}
} // namespace kestruneamp
