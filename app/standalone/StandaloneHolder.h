#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

// What the standalone applications add to the shared editors reaches the application's holder (its
// settings file, its device manager and its processor) through the holder interface and the one
// process-wide holder pointer below. The applications' holder (app/standalone/app) implements it;
// in a plug-in there is no holder and the pointer stays null.
namespace kestruneamp::standalone
{
// The hook the holder calls on the device's threads before its processor runs: the input picker.
class InputPicker
{
public:
    virtual ~InputPicker() = default;

    // The device is about to start; called under the device manager's audio-callback lock.
    virtual void aboutToStart (juce::AudioIODevice* device) = 0;
    // Chooses and mixes the device inputs (one buffer per active input, ascending; any may be null)
    // into the processor's input channels; audio thread.
    virtual void pick (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                       int numSamples) = 0;
};

// The standalone application's holder of the processor, its devices and its settings. Message
// thread, except where a member says otherwise.
class Holder
{
public:
    virtual ~Holder();

    Holder (const Holder&) = delete;
    Holder& operator= (const Holder&) = delete;

    // The holder of this process, null without one: set by a holder's constructor, cleared by its
    // destructor (message thread).
    static Holder* current() noexcept;

    // The application's settings file ("<Product>.settings"); null when it has none.
    virtual juce::PropertiesFile* settings() noexcept = 0;
    virtual juce::AudioDeviceManager& deviceManager() noexcept = 0;
    virtual juce::AudioProcessor* processor() noexcept = 0;

    // The hook, set under the device manager's audio-callback lock so that an audio callback sees
    // either no picker or a fully prepared one.
    virtual InputPicker* inputPicker() const noexcept = 0;
    virtual void setInputPicker (InputPicker* picker) = 0;

    // Stores the device setup and the input mute ("audioSetup", "shouldMuteInput").
    virtual void saveAudioDeviceState() = 0;

protected:
    Holder() noexcept;
};

// Stores the window position ("windowX", "windowY") that the window opens at next time; nothing
// without a holder with settings. The consoles call it when they leave full screen.
void storeWindowPosition (int x, int y);

// On the first start of a console edition's application the stereo mode becomes "Stereo Space",
// once per settings file ("stereoSpaceSet"); a later choice of the user stays. Nothing without a
// holder with settings.
void runFirstRunStereoStep();
} // namespace kestruneamp::standalone
