#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// A device type for tests ("Fake", or the name of a platform's type): each device name ends in its
// number of inputs ("Box 8" has 8), every device runs at 48000 Hz with 256-sample blocks and never
// calls back by itself. The device start (audioDeviceAboutToStart) happens as with a real device,
// so a holder over it starts as in the application; tests play blocks by calling the holder's
// callback themselves.
namespace kestrune::testing
{
class FakeAudioDevice final : public juce::AudioIODevice
{
public:
    FakeAudioDevice (const juce::String& name, int inputCount, const juce::String& typeName = "Fake")
        : juce::AudioIODevice (name, typeName), inputs (inputCount)
    {
    }
    ~FakeAudioDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "out 1", "out 2" }; }
    juce::StringArray getInputChannelNames() override
    {
        juce::StringArray names;
        for (int i = 0; i < inputs; ++i)
            names.add ("in " + juce::String (i + 1));
        return names;
    }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
    int getDefaultBufferSize() override { return 256; }

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double sampleRate,
                       int) override
    {
        activeInputs = inputChannels;
        activeInputs.setRange (inputs, std::max (activeInputs.getHighestBit() + 1 - inputs, 0), false);
        activeOutputs = outputChannels;
        activeOutputs.setRange (2, std::max (activeOutputs.getHighestBit() + 1 - 2, 0), false);
        rate = sampleRate > 0 ? sampleRate : 48000.0;
        opened = true;
        return {};
    }
    void close() override
    {
        stop();
        opened = false;
    }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (newCallback != nullptr && callback == nullptr)
        {
            newCallback->audioDeviceAboutToStart (this);
            callback = newCallback;
        }
    }
    void stop() override
    {
        if (auto* last = std::exchange (callback, nullptr))
            last->audioDeviceStopped();
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 256; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    int inputs;
    juce::BigInteger activeInputs;
    juce::BigInteger activeOutputs;
    double rate = 48000.0;
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
};

class FakeAudioDeviceType final : public juce::AudioIODeviceType
{
public:
    explicit FakeAudioDeviceType (juce::StringArray deviceNames, const juce::String& typeName = "Fake")
        : juce::AudioIODeviceType (typeName), names (std::move (deviceNames))
    {
    }

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return names; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
    {
        return device != nullptr ? names.indexOf (device->getName()) : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        const auto name = outputName.isNotEmpty() ? outputName : inputName;
        if (! names.contains (name))
            return nullptr;
        return new FakeAudioDevice (name, name.fromLastOccurrenceOf (" ", false, false).getIntValue(), getTypeName());
    }

private:
    juce::StringArray names;
};
} // namespace kestrune::testing
