#include "PluginHolder.h"

#include <iostream>

namespace kestruneamp::standalone
{
namespace
{
void finish (const std::function<void()>& afterwards)
{
    if (afterwards)
        afterwards();
}

// A warning box; `afterwards` runs once the box has closed, so that what it does (the keyboard's
// return to the editor) comes after the box too.
void tellThenFinish (const juce::String& title, const juce::String& message, std::function<void()> afterwards)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, {}, nullptr,
                                            juce::ModalCallbackFunction::create ([afterwards = std::move (afterwards)] (int) {
                                                finish (afterwards);
                                            }));
}

juce::String ofType (const juce::String& type)
{
    return type.isNotEmpty() ? " (" + type + ")" : juce::String();
}

juce::String couldNotOpen (const juce::String& device, const juce::String& type, const juce::String& error)
{
    return "could not open the audio device \"" + device + "\"" + ofType (type) + (error.isNotEmpty() ? ": " + error : juce::String());
}

// The device a stored setup names: its output, or its input when it has no output.
juce::String storedDevice (const juce::XmlElement& setup)
{
    for (const auto* attribute : { "audioDeviceName", "audioOutputDeviceName", "audioInputDeviceName" })
        if (const auto name = setup.getStringAttribute (attribute); name.isNotEmpty())
            return name;
    return {};
}

// Why the stored device of the type could not be opened: a type that finds no device at all says
// so (JACK finds its devices on a running server), any other failure is the framework's error.
juce::String whyNotOpened (const juce::AudioIODeviceType* type, const juce::String& error)
{
    if (type == nullptr || ! type->getDeviceNames (false).isEmpty() || ! type->getDeviceNames (true).isEmpty())
        return error;
    return type->getTypeName() == "JACK" ? juce::String ("no JACK server found") : "no " + type->getTypeName() + " device found";
}
} // namespace

PluginHolder::PluginHolder (juce::PropertiesFile* settings, ProcessorFactory factory,
                            std::unique_ptr<juce::AudioIODeviceType> onlyDeviceType)
    : PluginHolder (settings, std::move (factory), [&onlyDeviceType] {
          std::vector<std::unique_ptr<juce::AudioIODeviceType>> types;
          if (onlyDeviceType != nullptr)
              types.push_back (std::move (onlyDeviceType));
          return types;
      }())
{
}

PluginHolder::PluginHolder (juce::PropertiesFile* settings, ProcessorFactory factory,
                            std::vector<std::unique_ptr<juce::AudioIODeviceType>> ownDeviceTypes)
    : settingsFile (settings),
      makeProcessor (std::move (factory)),
      plugin (makeProcessor()),
      processorInputs (plugin->getMainBusNumInputChannels())
{
    reloadPluginState();

    for (auto& type : ownDeviceTypes)
        if (type != nullptr)
            devices.addAudioDeviceType (std::move (type));

    std::unique_ptr<juce::XmlElement> savedSetup;
    if (settingsFile != nullptr)
    {
        savedSetup = settingsFile->getXmlValue ("audioSetup");
        muteInput.store (settingsFile->getBoolValue ("shouldMuteInput", true));
    }
    if (savedSetup != nullptr)
        for (auto* input : savedSetup->getChildWithTagNameIterator ("MIDIINPUT"))
            storedMidiInputs.add ({ input->getStringAttribute ("name"), input->getStringAttribute ("identifier") });
    // The stored device first; when it cannot be opened (a JACK setup without a JACK server, a
    // card that is gone), the default one. Without the stored device, or without any, the
    // application says so once on standard error.
    const int outputs = plugin->getMainBusNumOutputChannels();
    const auto error = devices.initialise (processorInputs, outputs, savedSetup.get(), false);
    if (savedSetup != nullptr && error.isNotEmpty())
    {
        const auto stored = storedDevice (*savedSetup);
        const auto type = devices.getCurrentAudioDeviceType();
        const auto reason = whyNotOpened (devices.getCurrentDeviceTypeObject(), error);
        devices.initialise (processorInputs, outputs, nullptr, false);
        if (auto* instead = devices.getCurrentAudioDevice())
            deviceProblem = fallbackLine (plugin->getName(), stored, type, reason, instead->getName(), instead->getTypeName());
        else
            deviceProblem = noDeviceLine (plugin->getName(), stored, type, reason);
    }
    else if (devices.getCurrentAudioDevice() == nullptr)
    {
        const auto tried = devices.getAudioDeviceSetup();
        const auto* type = devices.getCurrentDeviceTypeObject();
        deviceProblem = noDeviceLine (plugin->getName(), tried.outputDeviceName.isNotEmpty() ? tried.outputDeviceName : tried.inputDeviceName,
                                      type != nullptr ? type->getTypeName() : juce::String(), error);
    }
    if (deviceProblem.isNotEmpty())
        std::cerr << deviceProblem << std::endl;
    if (savedSetup == nullptr) // the first start: every MIDI input plays until the user says otherwise
        for (const auto& input : juce::MidiInput::getAvailableDevices())
            devices.setMidiInputDeviceEnabled (input.identifier, true);

    player.setProcessor (plugin.get());
    devices.addAudioCallback (this);
    devices.addMidiInputDeviceCallback ({}, &player);
}

PluginHolder::~PluginHolder()
{
    devices.removeMidiInputDeviceCallback ({}, &player);
    devices.removeAudioCallback (this);
    player.setProcessor (nullptr);
    devices.closeAudioDevice();
}

juce::String PluginHolder::noDeviceLine (const juce::String& product, const juce::String& device, const juce::String& type,
                                         const juce::String& error)
{
    auto line = product + ": ";
    if (device.isEmpty())
        line << "no audio device found" << ofType (type);
    else
        line << couldNotOpen (device, type, error);
    return line + "; playing nothing until one is chosen under Options";
}

juce::String PluginHolder::fallbackLine (const juce::String& product, const juce::String& device, const juce::String& type,
                                         const juce::String& error, const juce::String& instead, const juce::String& insteadType)
{
    return product + ": " + couldNotOpen (device, type, error) + "; playing through \"" + instead + "\"" + ofType (insteadType)
           + " instead";
}

void PluginHolder::setInputPicker (InputPicker* picker)
{
    const juce::ScopedLock lock (devices.getAudioCallbackLock());
    hook = picker;
}

void PluginHolder::saveAudioDeviceState()
{
    if (settingsFile == nullptr)
        return;
    const auto setup = devices.createStateXml();
    if (setup != nullptr)
    {
        // A stored input that is still away stays switched on for when it comes back.
        const auto available = juce::MidiInput::getAvailableDevices();
        for (const auto& input : storedMidiInputs)
        {
            if (available.contains (input))
                continue;
            bool kept = false;
            for (auto* child : setup->getChildWithTagNameIterator ("MIDIINPUT"))
                kept = kept || child->getStringAttribute ("identifier") == input.identifier;
            if (! kept)
            {
                auto* child = setup->createNewChildElement ("MIDIINPUT");
                child->setAttribute ("name", input.name);
                child->setAttribute ("identifier", input.identifier);
            }
        }
    }
    settingsFile->setValue ("audioSetup", setup.get());
    settingsFile->setValue ("shouldMuteInput", isInputMuted());
}

void PluginHolder::setInputMuted (bool muted)
{
    muteInput.store (muted, std::memory_order_relaxed);
    saveAudioDeviceState();
}

void PluginHolder::savePluginState()
{
    if (settingsFile == nullptr)
        return;
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    settingsFile->setValue ("filterState", state.toBase64Encoding());
}

void PluginHolder::reloadPluginState()
{
    if (settingsFile == nullptr)
        return;
    juce::MemoryBlock state;
    if (state.fromBase64Encoding (settingsFile->getValue ("filterState")) && state.getSize() > 0)
        plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

void PluginHolder::resetToDefaultState()
{
    player.setProcessor (nullptr);
    plugin = nullptr;
    if (settingsFile != nullptr)
        settingsFile->removeValue ("filterState");
    plugin = makeProcessor();
    player.setProcessor (plugin.get());
}

void PluginHolder::askUserToSaveState (std::function<void()> afterwards)
{
    chooser = std::make_unique<juce::FileChooser> ("Save current state",
                                                   juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*");
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [this, afterwards] (const juce::FileChooser& done) {
                              const auto file = done.getResult();
                              if (file == juce::File())
                              {
                                  finish (afterwards);
                                  return;
                              }
                              juce::MemoryBlock state;
                              plugin->getStateInformation (state);
                              if (file.replaceWithData (state.getData(), state.getSize()))
                                  finish (afterwards);
                              else
                                  tellThenFinish ("Error whilst saving", "Couldn't write to the specified file!", afterwards);
                          });
}

void PluginHolder::askUserToLoadState (std::function<void()> afterwards)
{
    chooser = std::make_unique<juce::FileChooser> ("Load a saved state",
                                                   juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*");
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this, afterwards] (const juce::FileChooser& done) {
                              const auto file = done.getResult();
                              if (file == juce::File())
                              {
                                  finish (afterwards);
                                  return;
                              }
                              juce::MemoryBlock state;
                              if (! file.loadFileAsData (state) || state.getSize() == 0)
                              {
                                  tellThenFinish ("Error whilst loading", "Couldn't read from the specified file!", afterwards);
                                  return;
                              }
                              plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
                              finish (afterwards);
                          });
}

void PluginHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    const int block = std::max (device->getCurrentBufferSizeSamples(), 1);
    pickBuffer.setSize (std::max (processorInputs, 1), block);
    pickBuffer.clear();
    silence.setSize (std::max (device->getActiveInputChannels().countNumberOfSetBits(), 1), block);
    silence.clear();
    if (hook != nullptr)
        hook->aboutToStart (device);
    player.audioDeviceAboutToStart (device);
}

void PluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                                     int numOutputs, int numSamples,
                                                     const juce::AudioIODeviceCallbackContext& context)
{
    if (muteInput.load (std::memory_order_relaxed))
    {
        // Silent buffers in place of the device's; a block longer than they are gets no inputs,
        // which the picker and the player take as silence too.
        const bool fits = numSamples <= silence.getNumSamples();
        numInputs = fits ? std::min (numInputs, silence.getNumChannels()) : 0;
        inputs = fits ? silence.getArrayOfReadPointers() : nullptr;
    }

    if (hook != nullptr && pickBuffer.getNumSamples() >= numSamples)
    {
        hook->pick (inputs, numInputs, pickBuffer.getArrayOfWritePointers(), pickBuffer.getNumChannels(), numSamples);
        player.audioDeviceIOCallbackWithContext (pickBuffer.getArrayOfReadPointers(), pickBuffer.getNumChannels(), outputs,
                                                 numOutputs, numSamples, context);
        return;
    }
    player.audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
}

void PluginHolder::audioDeviceStopped()
{
    player.audioDeviceStopped();
}
} // namespace kestruneamp::standalone
