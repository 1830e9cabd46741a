// The editions' editors come with later issues; until then every edition shows the framework's
// generic editor: the faceplate editor window issue replaces createAmpEditor, the console editor
// issues replace quor::createEditor, fathomel::createEditor and cindral::createEditor.
//
// The console editions' engine factories make the channel engine over the edition's line-up. They
// live here, above the engine, so that the processor library never links the channel library that
// builds on it.
#include "Products.h"

#include "channels/Engine.h"
#include "processor/AmpProcessor.h"
#include "processor/Lineup.h"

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

std::unique_ptr<ProductEngine> quor::createEngine (AmpProcessor& processor)
{
    return std::make_unique<channels::Engine> (processor, lineup());
}

std::unique_ptr<ProductEngine> fathomel::createEngine (AmpProcessor& processor)
{
    return std::make_unique<channels::Engine> (processor, lineup());
}

std::unique_ptr<ProductEngine> cindral::createEngine (AmpProcessor& processor)
{
    return std::make_unique<channels::Engine> (processor, lineup());
}
} // namespace kestruneamp
