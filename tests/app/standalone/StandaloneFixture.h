#pragma once

#include "FakeAudioDevice.h"
#include "PluginHolder.h"
#include "editions/ProcessorFactory.h"
#include "processor/AmpProcessor.h"
#include "processor/AudioUnitLayer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace kestrune::testing
{
// A standalone application's holder without the application: a settings file in the test's home,
// an edition's processor and the fake device type, so that the picker and the first-run steps run
// as they do in the application.
class StandaloneFixture
{
public:
    explicit StandaloneFixture (const char* editionCode = "Kzex") : code (editionCode)
    {
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        settings = std::make_unique<juce::PropertiesFile> (settingsFile(), options);
    }

    // As the application ends and starts again: the settings written to their file and read back
    // from it. The holder must be gone.
    void reopenSettings()
    {
        settings->saveIfNeeded();
        settings = std::make_unique<juce::PropertiesFile> (settingsFile(), options);
    }

    static juce::File settingsFile()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Test.settings");
    }

    // Starts (or, as after a restart, starts again) the holder over the same settings.
    void startHolder (juce::StringArray deviceNames = { "Box 8" })
    {
        const auto edition = kestruneamp::au::fourCharCode (code);
        startHolderWith ([edition] { return std::unique_ptr<juce::AudioProcessor> (kestruneamp::createPluginProcessor (edition)); },
                         std::move (deviceNames));
    }

    // The same over a processor of the caller's making (a program that links no editor builds one
    // from the engine's record of the edition).
    void startHolderWith (std::function<std::unique_ptr<juce::AudioProcessor>()> makeProcessor,
                          juce::StringArray deviceNames = { "Box 8" })
    {
        holder = nullptr;
        holder = std::make_unique<kestruneamp::standalone::PluginHolder> (
            settings.get(), std::move (makeProcessor), std::make_unique<FakeAudioDeviceType> (std::move (deviceNames)));
    }

    kestruneamp::AmpProcessor& amp() { return dynamic_cast<kestruneamp::AmpProcessor&> (*holder->processor()); }

    // Makes exactly these device inputs active.
    void activate (std::initializer_list<int> inputs)
    {
        auto& devices = holder->deviceManager();
        auto setup = devices.getAudioDeviceSetup();
        setup.useDefaultInputChannels = false;
        setup.inputChannels.clear();
        for (const int i : inputs)
            setup.inputChannels.setBit (i);
        devices.setAudioDeviceSetup (setup, true);
    }

    juce::BigInteger activeInputs() { return holder->deviceManager().getCurrentAudioDevice()->getActiveInputChannels(); }

    // The processor with one input and one output: the picker's stereo choice is in force.
    void useMonoInput()
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        holder->processor()->setBusesLayout (mono);
    }

    const char* code;
    juce::PropertiesFile::Options options;
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<kestruneamp::standalone::PluginHolder> holder;
};
} // namespace kestrune::testing
