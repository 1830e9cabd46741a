// The editions' editor and engine factories. Edition A opens its own editor window (AmpEditor),
// editions B, C and D their consoles' editors (QuorEditor over the live world, FathomelEditor over
// the sea floor, CindralEditor over the walker). A console edition whose art folder has no
// "dashboard.webp" (the shared factory data is missing) opens the page that says where that data
// belongs. The console reaches the standalone application's holder, input picker and window
// position through the hooks installed here, so the editor library links no application code.
//
// The console editions' engine factories make the channel engine over the edition's line-up. They
// live here, above the engine, so that the processor library never links the channel library that
// builds on it.
#include "Products.h"
#include "StandaloneInputLines.h"

#include "channels/Engine.h"
#include "editions/b/QuorEditor.h"
#include "editions/c/FathomelEditor.h"
#include "editions/d/CindralEditor.h"
#include "face/EditionArt.h"
#include "face/FactoryMissingEditor.h"
#include "faceplate/AmpEditor.h"
#include "faceplate/webexport/WebFaceplate.h"
#include "kit/StandaloneLink.h"
#include "kit/WindowManagerAtoms.h"
#include "processor/AmpProcessor.h"
#include "processor/Lineup.h"
#include "standalone/InputPicker.h"
#include "standalone/StandaloneHolder.h"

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
    completeWindowManagerAtoms();
    linkStandalone();
    return new AmpEditor (processor);
}
juce::AudioProcessorEditor* quor::createEditor (AmpProcessor& processor)
{
    completeWindowManagerAtoms();
    if (! face::hasArt ("QuorvaleBass", "dashboard.webp", "QUOR_ART_DIR"))
        return new ui::FactoryMissingEditor (processor);
    linkStandalone();
    return new QuorEditor (processor);
}
juce::AudioProcessorEditor* fathomel::createEditor (AmpProcessor& processor)
{
    completeWindowManagerAtoms();
    linkStandalone();
    return openEditor (processor);
}
juce::AudioProcessorEditor* cindral::createEditor (AmpProcessor& processor)
{
    completeWindowManagerAtoms();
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
