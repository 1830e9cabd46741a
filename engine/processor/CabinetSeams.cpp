// Seams until cabinet synthesis lands: the cabinet description parser, the drawn-cabinet cache and
// its render jobs (see CabinetSeams.h).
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
} // namespace kestruneamp::cabinetseam
