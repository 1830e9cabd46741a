// Prints what the engine finds on this machine: its folders, edition A's machine settings and
// the embedded resources; then builds edition A's processor, prepares it and runs a few blocks.
#include "BinaryData.h"
#include "GuitarCabData.h"
#include "QuorData.h"
#include "ShaderData.h"
#include "editions/Products.h"
#include "platform/Folders.h"
#include "processor/AmpProcessor.h"
#include "processor/PreferenceCells.h"
#include "processor/SettingsStore.h"

#include <cmath>
#include <iostream>

namespace
{
// Builds edition A's processor, prepares it for 48 kHz and runs a second of blocks of 256.
void runEditionA()
{
    const auto processor = std::make_unique<kestruneamp::AmpProcessor> (kestruneamp::ampProduct());
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    processor->prepareToPlay (rate, block);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    float peak = 0.0f;

    for (int n = 0; n < static_cast<int> (rate) / block; ++n)
    {
        for (int i = 0; i < block; ++i)
            buffer.setSample (0, i, 0.25f * std::sin (2.0f * juce::MathConstants<float>::pi * 55.0f * static_cast<float> (n * block + i) / static_cast<float> (rate)));
        buffer.copyFrom (1, 0, buffer, 0, 0, block);
        processor->processBlock (buffer, midi);
        peak = std::max (peak, buffer.getMagnitude (0, block));
    }

    std::cout << "processor: " << processor->getName() << ", " << processor->getParameters().size() << " parameters, "
              << rate / block << " blocks of " << block << " at " << rate << " Hz, output peak " << peak
              << ", tail " << processor->getTailLengthSeconds() << " s\n";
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

    runEditionA();
    return 0;
}
