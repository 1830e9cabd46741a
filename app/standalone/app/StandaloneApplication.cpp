#include "StandaloneApplication.h"

#include "kit/WindowManagerAtoms.h"
#include "platform/Folders.h"

namespace kestruneamp::standalone
{
StandaloneApplication::StandaloneApplication (juce::String productName, juce::String versionText,
                                              PluginHolder::ProcessorFactory processorFactory)
    : name (std::move (productName)), version (std::move (versionText)), factory (std::move (processorFactory))
{
}

juce::File StandaloneApplication::settingsFile (const juce::String& productName)
{
    const auto folder = juce::File (juce::String (wendmark::platform::userApplicationSupport().string()));
    return folder.getChildFile (productName + ".settings");
}

void StandaloneApplication::initialise (const juce::String&)
{
    quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });
    completeWindowManagerAtoms(); // before the application's first window
    settings = std::make_unique<SettingsFile> (settingsFile (name), name);

    holder = std::make_unique<PluginHolder> (settings.get(), factory);
    window = std::make_unique<StandaloneWindow> (name, *holder);
}

void StandaloneApplication::shutdown()
{
    window = nullptr; // saves the processor state and the window position
    holder = nullptr;
    settings = nullptr; // writes what changed, or says why it could not
    quitSignals = nullptr;
}
} // namespace kestruneamp::standalone
