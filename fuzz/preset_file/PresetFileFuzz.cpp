// Arbitrary bytes as a preset file in the user's preset folder, loaded through the top bar as the
// preset menu loads it. A file the guarded reader refuses, a tree that is not a parameter state, or
// a state of the other amp kind, changes nothing: the saved state, the undo history and the preset
// name stay as they were (the other kind shows its notice once). A file it accepts becomes the live
// state as at most one undo step named after the preset.
#include "../FuzzProcessor.h"
#include "chrome/Chrome.h"
#include "chrome/PresetFolder.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include <cstddef>
#include <cstdint>

namespace
{
using kestrune::fuzzing::require;
using kestrune::fuzzing::savedState;

struct Bench
{
    Bench()
    {
        processor.stopTimer();
        bar.showNotice = [this] (const juce::String&, const juce::String&) { ++notices; };
        bar.askName = [] (const juce::String&, const juce::String&, std::function<void (const juce::String&)>) {};
    }

    kestruneamp::AmpProcessor processor { kestruneamp::editions::kestruneBass() };
    kestruneamp::Chrome bar { processor };
    int notices = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace kestruneamp;

    auto& b = kestrune::fuzzing::forTheRun<Bench>();
    const PresetFolder folder (b.processor.getProduct().name);
    if (! folder.fileFor ("Fuzzed").replaceWithData (data, size))
        return 0;

    const auto tree = PresetFolder::parse (data, size);
    const bool isState = tree.hasType (b.processor.parameters().state.getType());
    const bool accepted = isState && b.processor.chainMatches (tree);

    const auto before = savedState (b.processor);
    const auto steps = b.processor.workspace().activeHistory().undoSteps.size();
    const auto name = b.bar.currentPresetName();
    const auto notices = b.notices;

    b.bar.loadPreset ("Fuzzed");
    const auto& history = b.processor.workspace().activeHistory();

    if (! accepted)
    {
        require (savedState (b.processor) == before);
        require (history.undoSteps.size() == steps);
        require (b.bar.currentPresetName() == name);
        require (b.notices == notices + (isState ? 1 : 0));
        return 0;
    }

    require (b.bar.currentPresetName() == "Fuzzed");
    require (history.undoSteps.size() <= std::min<std::size_t> (steps + 1, Workspace::maxSteps));
    if (history.undoSteps.size() > steps)
        require (history.undoSteps.back().label == "Load Fuzzed");
    require (b.notices == notices);
    return 0;
}
