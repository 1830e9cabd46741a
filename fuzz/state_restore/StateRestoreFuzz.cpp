// Arbitrary bytes handed to the processor as the state a host saved. A blob the restore refuses
// leaves the state exactly as it was (the saved bytes, the embedded impulse responses and the
// input mode); one it accepts is applied at once on the message thread, leaves no restore
// pending, and saves to bytes that restore and save to the very same bytes again.
#include "../FuzzProcessor.h"
#include "processor/Editions.h"
#include "processor/SavedState.h"
#include "processor/StateBlob.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace
{
using kestrune::fuzzing::require;
using kestrune::fuzzing::savedState;

// Made on the first input; never destroyed (as the framework).
kestruneamp::AmpProcessor& processor()
{
    kestrune::fuzzing::startFramework();
    static auto* instance = [] {
        auto* p = new kestruneamp::AmpProcessor (kestruneamp::editions::kestruneBass());
        p->stopTimer();
        return p;
    }();
    return *instance;
}

// How deep the reader nested to read the element: a text block is read in its element's turn,
// without a level of its own.
int depthOf (const juce::XmlElement& element)
{
    int deepest = 0;
    for (const auto* child : element.getChildIterator())
        if (! child->isTextElement())
            deepest = std::max (deepest, depthOf (*child));
    return deepest + 1;
}

// The framework's reader nests no deeper than the reader's screen counted.
void requireNestingCounted (const std::uint8_t* data, std::size_t size)
{
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (data + 4));
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data) + 8,
                                              std::min (static_cast<int> (size) - 8, length));
    const auto xml = juce::parseXML (text);
    require (xml != nullptr && depthOf (*xml) <= kestruneamp::stateblob::nestingDepth (text));
}

void restore (kestruneamp::AmpProcessor& p, const void* data, std::size_t size)
{
    p.setStateInformation (data, static_cast<int> (size));
    require (p.pendingRestores() == 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace kestruneamp;

    if (size > 16u * 1024u * 1024u)
        return 0;

    auto& p = processor();
    const auto before = savedState (p);
    const auto irs = p.embeddedIrs().size();
    const auto input = p.renderChain().inputMode();

    const auto tree = stateblob::read (data, static_cast<int> (size));
    const bool accepted = tree.isValid() && savedstate::isRestorable (tree) && p.chainMatches (tree);

    restore (p, data, size);
    const auto after = savedState (p);

    if (! accepted)
    {
        require (after == before);
        require (p.embeddedIrs().size() == irs);
        require (p.renderChain().inputMode() == input);
        return 0;
    }

    requireNestingCounted (data, size);
    restore (p, after.getData(), after.getSize());
    require (savedState (p) == after);
    return 0;
}
