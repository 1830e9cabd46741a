// The editions' editor and engine factories. Edition A opens its own editor window (AmpEditor);
// the consoles' editors come with later issues, and until then the console editions show the
// framework's generic editor: the console editor issues replace quor::createEditor,
// fathomel::createEditor and cindral::createEditor.
//
// The console editions' engine factories make the channel engine over the edition's line-up. They
// live here, above the engine, so that the processor library never links the channel library that
// builds on it.
#include "Products.h"

#include "channels/Engine.h"
#include "faceplate/AmpEditor.h"
#include "processor/AmpProcessor.h"
#include "processor/Lineup.h"
#include "webexport/WebFaceplate.h"

namespace kestruneamp
{
namespace
{
juce::AudioProcessorEditor* genericEditor (AmpProcessor& processor)
{
    return new juce::GenericAudioProcessorEditor (processor);
}
} // namespace

// The shipped products wire the editor's developer hooks to the web faceplate tools here, above
// the editor library, which never links the tools itself.
juce::AudioProcessorEditor* createAmpEditor (AmpProcessor& processor)
{
    static const bool toolsInstalled = [] {
        WebFaceplate::installRunner();
        return true;
    }();
    juce::ignoreUnused (toolsInstalled);
    return new AmpEditor (processor);
}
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
