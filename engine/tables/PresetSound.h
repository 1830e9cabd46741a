#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kestruneamp::channels
{
// The value form of "presetSound": a digest of the sound tree written as a preset file writes it
// (the framework's default XML text: declaration, lines wrapped at 60, CR LF), so that a preset
// counts as changed exactly when its sound differs. The caller hands in the tree already
// normalised (trim, smoothing and device selection neutral, the lineup node rebuilt).
juce::String presetSoundDigest (const juce::ValueTree& soundTree);
} // namespace kestruneamp::channels
