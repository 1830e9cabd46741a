#include "StandaloneFixture.h"
#include "processor/Editions.h"
#include "standalone/InputPicker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using kestruneamp::standaloneInputs::Picker;

// The audio thread picks block after block while the message thread chooses and syncs: the choice
// crosses as one relaxed word, the peaks as atomics, and nothing else is shared.
class InputPickerRace : public ::testing::Test, protected kestrune::testing::StandaloneFixture
{
protected:
    void store (const juce::String& key, const juce::String& value) { settings->setValue (key, value); }

    // Edition A's processor from the engine's own record: this program links no editor.
    void startHolder()
    {
        startHolderWith ([] { return std::unique_ptr<juce::AudioProcessor> (std::make_unique<kestruneamp::AmpProcessor> (kestruneamp::editions::kestruneBass())); });
    }

    // Declared after the holder: the picker goes first, as at application shutdown.
    std::unique_ptr<Picker> picker;
};

TEST_F (InputPickerRace, thePickAgainstChooseAndSync)
{
    store ("inputOf Box 8", "1");
    startHolder();
    activate ({ 0, 1, 2, 3, 4, 5, 6, 7 });
    picker = std::make_unique<Picker>();
    picker->sync();

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::vector<std::vector<float>> in (8, std::vector<float> (128, 0.25f));
    std::vector<const float*> inputs;
    for (auto& channel : in)
        inputs.push_back (channel.data());
    std::vector<float> left (128);
    std::vector<float> right (128);
    float* outputs[] = { left.data(), right.data() };

    std::thread audio ([&] {
        while (! stop.load())
        {
            picker->pick (inputs.data(), 8, outputs, 2, 128);
            blocks.fetch_add (1);
        }
    });
    for (int i = 0; i < 300 || blocks.load() < 300; ++i)
    {
        picker->choose (i % 8, (i % 3) == 0);
        picker->tick();
    }
    stop = true;
    audio.join();

    // The last choice crossed over: the next block mixes it.
    picker->pick (inputs.data(), 8, outputs, 2, 128);
    const auto& applied = picker->appliedChoice();
    EXPECT_GT (picker->mixer().target (0, applied.first), 0.0f);
}
} // namespace
