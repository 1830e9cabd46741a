// The editions' editors, the console editions' channel engine and edition A's default drawn
// cabinet come with later issues; until then:
//   - every edition shows the framework's generic editor (the faceplate and console editor
//     issues replace createAmpEditor, quor/fathomel/cindral::createEditor);
//   - the console editions run without a channel engine (the console framework issue replaces
//     channels::makeEngine);
//   - edition A has no featured factory cabinet to start on, so its default cabinet text is empty
//     (the cabinet catalog issue replaces defaultAmpCabinet).
#include "AmpProcessor.h"
#include "Editions.h"

namespace kestruneamp
{
namespace
{
juce::AudioProcessorEditor* genericEditor (AmpProcessor& processor)
{
    return new juce::GenericAudioProcessorEditor (processor);
}
} // namespace

juce::AudioProcessorEditor* createAmpEditor (AmpProcessor& processor) { return genericEditor (processor); }
juce::AudioProcessorEditor* quor::createEditor (AmpProcessor& processor) { return genericEditor (processor); }
juce::AudioProcessorEditor* fathomel::createEditor (AmpProcessor& processor) { return genericEditor (processor); }
juce::AudioProcessorEditor* cindral::createEditor (AmpProcessor& processor) { return genericEditor (processor); }

std::unique_ptr<ProductEngine> channels::makeEngine (AmpProcessor&, const Lineup&)
{
    return nullptr;
}

juce::String defaultAmpCabinet()
{
    return {};
}
} // namespace kestruneamp
