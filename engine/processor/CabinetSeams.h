#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

// What the saved state and the selection services use of the drawn cabinets, which are not built
// yet. Seams: the cabinet synthesis issue replaces each with the real service named beside it.
namespace kestruneamp
{
class AmpProcessor;

namespace cabinetseam
{
// cabir::State::fromText: the box name of a valid cabinet description text, or nothing when the
// text is not one. Until the cabinet description exists no text is valid.
std::optional<juce::String> drawnCabBox (const juce::String& descriptionText);

// AmpProcessor::drawnCabCache and adoptDrawnCab: adopts a cached render of the description into
// the tree; false when none is cached.
bool adoptCachedDrawnCab (AmpProcessor& processor, juce::ValueTree& state, const juce::String& descriptionText);

// AmpProcessor::requestDrawnOnce: renders the described cabinet once and adopts it.
void requestDrawnOnce (AmpProcessor& processor, const juce::String& descriptionText);
} // namespace cabinetseam
} // namespace kestruneamp
