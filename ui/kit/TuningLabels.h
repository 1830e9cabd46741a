#pragma once

#include <juce_core/juce_core.h>

#include <utility>

namespace kestruneamp
{
// The menu label and the capital label of a tuning id ("bass-5": "5 strings", "5 STR"); the
// fallback twice for an id the table lacks. Ids compare as whole strings.
std::pair<juce::String, juce::String> lookupTuningLabels (const juce::String& id, const juce::String& fallback);
} // namespace kestruneamp
