// Arbitrary bytes as a channel preset file in edition D's preset folder, loaded through the
// channel presets as the console's preset menu loads them, over a processor with its channel
// engine. A file that is no parameter state of the bass chain is refused and changes nothing: the
// saved state, the undo history and the current preset stay as they were. A file it accepts
// becomes the live state as at most one undo step named after the preset, is the current preset
// and unchanged while its line-up node is there; the processor's next timer step (the channel
// engine's tick first) then runs over it.
#include "../FuzzProcessor.h"
#include "channels/Engine.h"
#include "face/Presets.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"
#include "processor/Lineup.h"
#include "processor/SavedState.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace
{
using kestrune::fuzzing::require;
using kestrune::fuzzing::savedState;

// Edition D's record with the channel engine the shipped edition gets.
const kestruneamp::Product& edition()
{
    static const auto product = [] {
        auto result = kestruneamp::editions::cindralBass();
        result.createEngine = [] (kestruneamp::AmpProcessor& p) -> std::unique_ptr<kestruneamp::ProductEngine> {
            return std::make_unique<kestruneamp::channels::Engine> (p, kestruneamp::cindral::lineup());
        };
        return result;
    }();
    return product;
}

struct Bench
{
    Bench() { processor.stopTimer(); }

    kestruneamp::AmpProcessor processor { edition() };
    kestruneamp::channels::Presets presets { processor, dynamic_cast<kestruneamp::channels::Engine&> (*processor.productEngine()).channels };
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace kestruneamp;
    using Loaded = channels::Presets::Loaded;

    auto& b = kestrune::fuzzing::forTheRun<Bench>();
    if (! b.presets.location().fileFor ("Fuzzed").replaceWithData (data, size))
        return 0;

    const auto tree = PresetFolder::parse (data, size);
    const bool accepted = tree.hasType (savedstate::stateType) && b.processor.chainMatches (tree);

    auto& workspace = b.processor.workspace();
    const auto before = savedState (b.processor);
    const auto steps = workspace.activeHistory().undoSteps.size();
    const auto name = b.presets.currentName();

    const auto outcome = b.presets.load ("Fuzzed");
    const auto& history = workspace.activeHistory();

    if (! accepted)
    {
        require (outcome == Loaded::refused);
        require (savedState (b.processor) == before);
        require (history.undoSteps.size() == steps);
        require (b.presets.currentName() == name);
        return 0;
    }

    require (outcome == Loaded::loaded);
    require (history.undoSteps.size() <= std::min<std::size_t> (steps + 1, Workspace::maxSteps));
    if (history.undoSteps.size() > steps)
        require (history.undoSteps.back().label == "Load Fuzzed");
    if (b.processor.parameters().state.getChildWithName (cindral::lineup().stateTag).isValid())
    {
        require (b.presets.currentName() == "Fuzzed");
        require (! b.presets.isChanged());
    }

    // The processor's next step over the loaded state; what it changes is recorded before the next input.
    static_cast<juce::Timer&> (b.processor).timerCallback();
    workspace.flushPending();
    return 0;
}
