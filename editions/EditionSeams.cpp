// The editions' editor and engine factories. Edition A opens its own editor window (AmpEditor).
// A console edition whose art folder has no "dashboard.webp" (the shared factory data is missing)
// opens the page that says where that data belongs; otherwise, until the consoles' own editors
// come, the plain console over the edition's art, face constants and look: each edition's editor
// replaces consoleEditor in its createEditor. The console reaches the standalone application's
// holder, input picker and window position through the hooks installed here, so the editor library
// links no application code.
//
// The console editions' engine factories make the channel engine over the edition's line-up. They
// live here, above the engine, so that the processor library never links the channel library that
// builds on it.
#include "Products.h"
#include "StandaloneInputLines.h"

#include "channels/Engine.h"
#include "editions/c/FathomelEditor.h"
#include "editions/d/CindralEditor.h"
#include "face/EditionArt.h"
#include "face/EditionFaces.h"
#include "face/FactoryMissingEditor.h"
#include "face/PlainConsole.h"
#include "faceplate/AmpEditor.h"
#include "kit/StandaloneLink.h"
#include "processor/AmpProcessor.h"
#include "processor/Lineup.h"
#include "standalone/InputPicker.h"
#include "standalone/StandaloneHolder.h"
#include "webexport/WebFaceplate.h"

namespace kestruneamp
{
namespace
{
// The editors' way into the standalone application, once per process: the holder, the input
// picker (whose lines edition A's input menu also lists) and the window position.
void linkStandalone()
{
    static const bool linked = [] {
        standaloneLink::Hooks hooks;
        hooks.holderExists = [] { return standalone::Holder::current() != nullptr; };
        hooks.settings = []() -> juce::PropertiesFile* {
            auto* holder = standalone::Holder::current();
            return holder != nullptr ? holder->settings() : nullptr;
        };
        hooks.deviceManager = []() -> juce::AudioDeviceManager* {
            auto* holder = standalone::Holder::current();
            return holder != nullptr ? &holder->deviceManager() : nullptr;
        };
        hooks.saveAudioDeviceState = [] {
            if (auto* holder = standalone::Holder::current())
                holder->saveAudioDeviceState();
        };
        hooks.startInputPicker = [] { connectStandaloneInputPicker(); };
        hooks.addInputLines = [] (juce::PopupMenu& menu, bool withHeader) { return standaloneInputs::addTo (menu, withHeader); };
        hooks.storeWindowPosition = [] (int x, int y) { standalone::storeWindowPosition (x, y); };
        hooks.firstRunStereoStep = [] { standalone::runFirstRunStereoStep(); };
        standaloneLink::install (std::move (hooks));
        return true;
    }();
    juce::ignoreUnused (linked);
}

// The console edition's editor when its art folder (named by the edition folder and its art
// variable) holds the dashboard, else the factory-missing page.
juce::AudioProcessorEditor* consoleEditor (AmpProcessor& processor, const char* editionFolder, const char* artVariable,
                                           const face::Places& places, const face::Look& look)
{
    if (! face::hasArt (editionFolder, "dashboard.webp", artVariable))
        return new ui::FactoryMissingEditor (processor);
    linkStandalone();
    return face::openPlainConsole (processor, editionFolder, artVariable, places, look).release();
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
    linkStandalone();
    return new AmpEditor (processor);
}
juce::AudioProcessorEditor* quor::createEditor (AmpProcessor& processor)
{
    return consoleEditor (processor, "QuorvaleBass", "QUOR_ART_DIR", facePlaces(), faceLook());
}
juce::AudioProcessorEditor* fathomel::createEditor (AmpProcessor& processor)
{
    linkStandalone();
    return openEditor (processor);
}
juce::AudioProcessorEditor* cindral::createEditor (AmpProcessor& processor)
{
    if (! face::hasArt ("CindralBass", "dashboard.webp", "CINDRAL_ART_DIR"))
        return new ui::FactoryMissingEditor (processor);
    linkStandalone();
    return new CindralEditor (processor);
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
