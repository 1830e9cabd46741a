// Seams until the cabinet issue lands: the cabinet description parser, the drawn-cabinet cache and
// its render jobs, and the impulse-response library's factory files (see CabinetSeams.h).
#include "CabinetSeams.h"

namespace kestruneamp::cabinetseam
{
std::optional<juce::String> drawnCabBox (const juce::String&)
{
    return std::nullopt;
}

bool adoptCachedDrawnCab (AmpProcessor&, juce::ValueTree&, const juce::String&)
{
    return false;
}

void requestDrawnOnce (AmpProcessor&, const juce::String&) {}

juce::MemoryBlock factoryIr (const Product&, int)
{
    return {};
}
} // namespace kestruneamp::cabinetseam
