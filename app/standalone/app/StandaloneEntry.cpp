// A standalone application's entry: the application object over the edition's processor, which
// the same edition table as the plug-ins' chooses by the application's plug-in code. The
// framework's standalone client file, compiled in this unit with the standalone plug-in settings
// (one unit reads the framework's headers once), brings the program's main function. The name and
// the code come from the application's own file.
#include "StandaloneApplication.h"
#include "StandaloneEntry.h"
#include "editions/ProcessorFactory.h"
#include "processor/AmpProcessor.h"

juce::JUCEApplicationBase* juce_CreateApplication();

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new kestruneamp::standalone::StandaloneApplication (JucePlugin_Name, JucePlugin_VersionString, [] {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        std::unique_ptr<juce::AudioProcessor> processor (
            kestruneamp::createPluginProcessor (static_cast<kestruneamp::au::FourCharCode> (JucePlugin_PluginCode)));
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return processor;
    });
}

#include <juce_audio_plugin_client/juce_audio_plugin_client_Standalone.cpp>
