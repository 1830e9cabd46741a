#pragma once

#include "standalone/StandaloneHolder.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace kestruneamp::standalone
{
// The standalone application's holder: the processor, the audio and MIDI devices that play it and
// the application's settings. The device callback hands the device inputs to the input picker (when
// one is installed) and the picked channels to the processor player; MIDI from every enabled input
// reaches the player and so the processor's processBlock. It restores the processor state
// ("filterState") and the device setup ("audioSetup", "shouldMuteInput": the framework's device
// state, which names the device type, ALSA or JACK, and the devices) at start; the state is saved
// by `savePluginState`, which the window calls when it closes. A stored device that cannot be
// opened stays stored, for the next start, while the default device plays.
//
// Threads: message thread, except the device callbacks (device start under the device manager's
// audio-callback lock, and the audio thread).
class PluginHolder final : public Holder, private juce::AudioIODeviceCallback
{
public:
    using ProcessorFactory = std::function<std::unique_ptr<juce::AudioProcessor>()>;

    // `settings` may be null and must outlive the holder; the factory makes the edition's
    // processor, at start and when the state is reset. Without device types of its own the device
    // manager uses the platform's (ALSA, then JACK); a start without any device leaves the holder
    // silent.
    PluginHolder (juce::PropertiesFile* settings, ProcessorFactory factory,
                  std::unique_ptr<juce::AudioIODeviceType> onlyDeviceType = nullptr);
    // The same over several device types of its own, in the order given.
    PluginHolder (juce::PropertiesFile* settings, ProcessorFactory factory,
                  std::vector<std::unique_ptr<juce::AudioIODeviceType>> ownDeviceTypes);
    ~PluginHolder() override;

    juce::PropertiesFile* settings() noexcept override { return settingsFile; }
    juce::AudioDeviceManager& deviceManager() noexcept override { return devices; }
    juce::AudioProcessor* processor() noexcept override { return plugin.get(); }
    InputPicker* inputPicker() const noexcept override { return hook; }
    void setInputPicker (InputPicker* picker) override;
    void saveAudioDeviceState() override;

    // The processor state as "filterState" (base64 of the processor's state blob), and back.
    void savePluginState();
    void reloadPluginState();
    // A fresh processor from the factory in place of the running one, its saved state dropped.
    // Its editor must be gone first.
    void resetToDefaultState();
    // The state to or from a file the user chooses; `afterwards` runs once the chooser has closed,
    // whatever was chosen, and after the warning box when the file could not be written or read.
    void askUserToSaveState (std::function<void()> afterwards = {});
    void askUserToLoadState (std::function<void()> afterwards = {});

    // What the start said on standard error when it could not open the stored audio device, or
    // no audio device at all; empty when it opened the one it meant to.
    const juce::String& audioDeviceProblem() const noexcept { return deviceProblem; }
    // The line of a start without a device: the product, the device tried (empty: none found), its
    // type and the error.
    static juce::String noDeviceLine (const juce::String& product, const juce::String& device, const juce::String& type,
                                      const juce::String& error);
    // The line of a start that plays another device than the stored one, which could not be opened.
    static juce::String fallbackLine (const juce::String& product, const juce::String& device, const juce::String& type,
                                      const juce::String& error, const juce::String& instead, const juce::String& insteadType);

    // While the input is muted the processor and the picker get silence (any thread).
    bool isInputMuted() const noexcept { return muteInput.load (std::memory_order_relaxed); }
    void setInputMuted (bool muted);

    // The device callback and the processor player's MIDI input, for tests that play the holder
    // without a device.
    juce::AudioIODeviceCallback& audioCallback() noexcept { return *this; }
    juce::MidiInputCallback& midiInput() noexcept { return player; }

private:
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceStopped() override;

    juce::PropertiesFile* settingsFile;           // message thread
    ProcessorFactory makeProcessor;               // message thread
    std::unique_ptr<juce::AudioProcessor> plugin; // message thread (the player plays it)
    juce::AudioDeviceManager devices;
    juce::AudioProcessorPlayer player;
    const int processorInputs;                  // the first processor's main input channels (any thread)
    InputPicker* hook = nullptr;                // written under the audio-callback lock, read in the device callbacks
    juce::AudioBuffer<float> pickBuffer;        // device callbacks: the picked processor inputs
    juce::AudioBuffer<float> silence;           // device callbacks: the inputs while muted
    std::atomic<bool> muteInput { true };       // message thread writes, audio thread reads
    std::unique_ptr<juce::FileChooser> chooser; // message thread
    juce::String deviceProblem;                 // message thread
    // The MIDI inputs the stored setup switched on when the holder started (message thread): the
    // device manager forgets those that were away at the start once it rebuilds its state, so the
    // save keeps them for when they come back.
    juce::Array<juce::MidiDeviceInfo> storedMidiInputs;
};
} // namespace kestruneamp::standalone
