#include "UiServices.h"

#include "ExternalOpener.h"
#include "TextPrompt.h"

namespace kestruneamp
{
namespace
{
class WindowServices final : public UiServices
{
public:
    void showMessage (bool warning, const juce::String& title, const juce::String& message) override
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (warning ? juce::MessageBoxIconType::WarningIcon
                                                                 : juce::MessageBoxIconType::InfoIcon)
                                          .withTitle (title)
                                          .withMessage (message)
                                          .withButton ("OK"),
                                      nullptr);
    }

    void askQuestion (const juce::String& title, const juce::String& message, const juce::String& yes,
                      const juce::String& no, std::function<void (bool)> answer) override
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                          .withTitle (title)
                                          .withMessage (message)
                                          .withButton (yes)
                                          .withButton (no),
                                      [answer = std::move (answer)] (int result) {
                                          if (answer)
                                              answer (result == 1);
                                      });
    }

    void askText (const juce::String& title, const juce::String& initialText,
                  std::function<void (const juce::String&)> onOk) override
    {
        wendmark::appkit::textPrompt (title, initialText, std::move (onOk));
    }

    void chooseFiles (const FileQuery& query, std::function<void (const juce::Array<juce::File>&)> chosen) override
    {
        // One chooser at a time, kept until the next one replaces it; the framework's chooser
        // must outlive its asynchronous dialog.
        running = std::make_unique<juce::FileChooser> (query.title, query.start, query.patterns);
        running->launchAsync (query.flags, [chosen = std::move (chosen)] (const juce::FileChooser& chooser) {
            if (chosen)
                chosen (chooser.getResults());
        });
    }

    bool openPage (const juce::String& url) override { return openExternalUrl (url); }

private:
    std::unique_ptr<juce::FileChooser> running;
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
} // namespace kestruneamp
