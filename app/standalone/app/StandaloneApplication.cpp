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
    completeWindowManagerAtoms(); // before the application's first window
    juce::PropertiesFile::Options options;
    options.applicationName = name;
    options.filenameSuffix = ".settings";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    settings = std::make_unique<juce::PropertiesFile> (settingsFile (name), options);

    holder = std::make_unique<PluginHolder> (settings.get(), factory);
    window = std::make_unique<StandaloneWindow> (name, *holder);
}

void StandaloneApplication::shutdown()
{
    window = nullptr; // saves the processor state and the window position
    holder = nullptr;
    if (settings != nullptr)
        settings->saveIfNeeded();
    settings = nullptr;
}
} // namespace kestruneamp::standalone
