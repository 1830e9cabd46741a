// Prints what the engine finds on this machine: its folders, edition A's machine settings and
// the embedded resources; then builds edition A's processor, prepares it and runs a few blocks.
#include "BinaryData.h"
#include "GuitarCabData.h"
#include "QuorData.h"
#include "MessageLoop.h"
#include "ShaderData.h"
#include "capture/DeviceLibrary.h"
#include "editions/Products.h"
#include "platform/Folders.h"
#include "processor/AmpProcessor.h"
#include "processor/PreferenceCells.h"
#include "processor/SettingsStore.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace
{
// Whether factory devices of the product are installed: then its default sound plays a device.
bool factoryDevicesInstalled (const juce::String& productName)
{
    using kestruneamp::device::DeviceLibrary;
    const auto devices = DeviceLibrary::scan (productName, DeviceLibrary::unspecified, true);
    return std::any_of (devices.begin(), devices.end(), [] (const DeviceLibrary::Pack& device) { return device.factory; });
}

// Builds edition A's processor, prepares it for 48 kHz and plays a second of blocks of 256,
// running the message loop between blocks so that the timer loads the default device in the
// background. With factory devices installed it plays on until the output sounds (at most ten
// seconds), and a silent output fails the check. Returns the process's exit code.
int runEditionA()
{
    const auto processor = std::make_unique<kestruneamp::AmpProcessor> (kestruneamp::ampProduct());
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    processor->prepareToPlay (rate, block);
    const bool factoryContent = factoryDevicesInstalled (processor->getName());

    constexpr float silence = 1.0e-6f; // -120 dBFS
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    int blocks = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    const auto playing = [&] {
        if (blocks < static_cast<int> (rate) / block)
            return true;
        return factoryContent && peak < silence && juce::Time::getMillisecondCounter() < deadline;
    };

    for (; playing(); ++blocks)
    {
        for (int i = 0; i < block; ++i)
            buffer.setSample (0, i, 0.25f * std::sin (2.0f * juce::MathConstants<float>::pi * 55.0f * static_cast<float> (blocks * block + i) / static_cast<float> (rate)));
        buffer.copyFrom (1, 0, buffer, 0, 0, block);
        processor->processBlock (buffer, midi);
        peak = std::max (peak, buffer.getMagnitude (0, block));
        kestrune::testing::pumpMessages (1);
    }

    std::cout << "processor: " << processor->getName() << ", " << processor->getParameters().size() << " parameters, "
              << blocks << " blocks of " << block << " at " << rate << " Hz, output peak " << peak
              << ", tail " << processor->getTailLengthSeconds() << " s\n";

    if (! factoryContent)
    {
        std::cout << "no factory devices installed yet: a silent default sound is not checked\n";
        return 0;
    }
    if (peak < silence)
    {
        std::cout << "FAILED: factory devices are installed, but the default sound is silent (output peak " << peak << ")\n";
        return 1;
    }
    return 0;
}
} // namespace

int main()
{
    namespace platform = wendmark::platform;
    namespace prefs = kestruneamp::prefs;

    const juce::ScopedJuceInitialiser_GUI framework;
    const auto& editionA = kestruneamp::ampProduct();

    std::cout << "user application support: " << platform::userApplicationSupport() << '\n'
              << "machine application support: " << platform::machineApplicationSupport ("Vashtrel") << '\n'
              << "documents: " << platform::documents() << '\n'
              << "settings: " << wendmark::appkit::SettingsStore::forProduct (editionA).settingsFile().getFullPathName() << '\n'
              << "tuner reference: " << *prefs::tunerReferenceHz (editionA) << " Hz, floor " << *prefs::tunerFloorDb (editionA)
              << " dB, hum mains " << prefs::humMains (editionA)->load() << '\n'
              << "embedded resources: BinaryData " << BinaryData::namedResourceListSize
              << ", GuitarCabData " << GuitarCabData::namedResourceListSize
              << ", ShaderData " << ShaderData::namedResourceListSize
              << ", QuorData " << QuorData::namedResourceListSize << '\n';

    return runEditionA();
}
