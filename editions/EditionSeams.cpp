// The editions' editor and engine factories. Edition A opens its own editor window (AmpEditor);
// the consoles' editors and channel engine come with later issues, and until then these stand in
// for them:
//   - the console editions show the framework's generic editor: the console editor issues replace
//     quor::createEditor, fathomel::createEditor and cindral::createEditor;
//   - the console editions run without a channel engine (their engine factories return none):
//     the channel engine issue replaces quor::createEngine, fathomel::createEngine and
//     cindral::createEngine. The factories are present all the same: a restore tells the console
//     editions from edition A by their engine factory.
#include "Products.h"

#include "faceplate/AmpEditor.h"
#include "processor/AmpProcessor.h"

namespace kestruneamp
{
namespace
{
juce::AudioProcessorEditor* genericEditor (AmpProcessor& processor)
{
    return new juce::GenericAudioProcessorEditor (processor);
}
} // namespace

juce::AudioProcessorEditor* createAmpEditor (AmpProcessor& processor) { return new AmpEditor (processor); }
juce::AudioProcessorEditor* quor::createEditor (AmpProcessor& processor) { return genericEditor (processor); }
juce::AudioProcessorEditor* fathomel::createEditor (AmpProcessor& processor) { return genericEditor (processor); }
juce::AudioProcessorEditor* cindral::createEditor (AmpProcessor& processor) { return genericEditor (processor); }

std::unique_ptr<ProductEngine> quor::createEngine (AmpProcessor&) { return nullptr; }
std::unique_ptr<ProductEngine> fathomel::createEngine (AmpProcessor&) { return nullptr; }
std::unique_ptr<ProductEngine> cindral::createEngine (AmpProcessor&) { return nullptr; }
} // namespace kestruneamp
