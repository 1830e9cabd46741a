// The editions' editor and engine factories. Edition A opens its own editor window (AmpEditor).
// A console edition whose art folder has no "dashboard.webp" (the shared factory data is missing)
// opens the page that says where that data belongs; otherwise, until the consoles' editors come,
// the framework's generic editor: the console editor issues replace consoleEditor in
// quor::createEditor, fathomel::createEditor and cindral::createEditor.
//
// The console editions' engine factories make the channel engine over the edition's line-up. They
// live here, above the engine, so that the processor library never links the channel library that
// builds on it.
#include "Products.h"

#include "channels/Engine.h"
#include "face/EditionArt.h"
#include "face/FactoryMissingEditor.h"
#include "faceplate/AmpEditor.h"
#include "processor/AmpProcessor.h"
#include "processor/Lineup.h"
#include "webexport/WebFaceplate.h"

namespace kestruneamp
{
namespace
{
// The console edition's editor when its art folder (named by the edition folder and its art
// variable) holds the dashboard, else the factory-missing page.
juce::AudioProcessorEditor* consoleEditor (AmpProcessor& processor, const char* editionFolder, const char* artVariable)
{
    if (! face::hasArt (editionFolder, "dashboard.webp", artVariable))
        return new ui::FactoryMissingEditor (processor);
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
juce::AudioProcessorEditor* quor::createEditor (AmpProcessor& processor)
{
    return consoleEditor (processor, "QuorvaleBass", "QUOR_ART_DIR");
}
juce::AudioProcessorEditor* fathomel::createEditor (AmpProcessor& processor)
{
    return consoleEditor (processor, "MarluneBass", "FATHOMEL_ART_DIR");
}
juce::AudioProcessorEditor* cindral::createEditor (AmpProcessor& processor)
{
    return consoleEditor (processor, "CindralBass", "CINDRAL_ART_DIR");
}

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
