#pragma once

#include "SharedTables.h"

#include <algorithm>
#include <cmath>

// The choice lists by name. Each name binds to the one shared list while the program loads; the
// lists never change afterwards, so every thread reads them without a lock. The audio thread uses
// only their sizes, never their texts.
namespace kestruneamp::choices
{
inline const juce::StringArray& gatePositions = tables::shared().choices.gatePositions;
inline const juce::StringArray& gateDecays = tables::shared().choices.gateDecays;
inline const juce::StringArray& eqModes = tables::shared().choices.eqModes;
inline const juce::StringArray& slopes = tables::shared().choices.slopes;
inline const juce::StringArray& cabIrTitles = tables::shared().choices.cabIrTitles;
inline const juce::StringArray& stereoModes = tables::shared().choices.stereoModes;
inline const juce::StringArray& inputNames = tables::shared().choices.inputNames;
inline const juce::StringArray& inputTags = tables::shared().choices.inputTags;
inline const juce::StringArray& delayDivisions = tables::shared().choices.delayDivisions;
inline const juce::StringArray& places = tables::shared().choices.places;
inline const juce::StringArray& reverbTypes = tables::shared().choices.reverbTypes;
inline const juce::StringArray& toneTypes = tables::shared().choices.toneTypes;
inline const juce::StringArray& compAttacks = tables::shared().choices.compAttacks;
inline const juce::StringArray& compReleases = tables::shared().choices.compReleases;
inline const juce::StringArray& compCharacters = tables::shared().choices.compCharacters;
inline const juce::StringArray& driveVoicings = tables::shared().choices.driveVoicings;
inline const juce::StringArray& filterModes = tables::shared().choices.filterModes;
inline const juce::StringArray& filterDirections = tables::shared().choices.filterDirections;
inline const juce::StringArray& filterRanges = tables::shared().choices.filterRanges;
inline const juce::StringArray& stringCounts = tables::shared().choices.stringCounts;
inline const juce::StringArray& playingStyles = tables::shared().choices.playingStyles;

inline const juce::String& bassHpfHelp = tables::shared().choices.bassHpfHelp;
inline const juce::String& bassLpfHelp = tables::shared().choices.bassLpfHelp;

// A choice parameter's value as an index into its list: rounded to the nearest whole number and
// clamped to the list (0 for an empty list or a value that is not a number). Safe on the audio
// thread: it reads only the list's size.
inline int clampedIndex (double value, const juce::StringArray& list) noexcept
{
    const double last = std::max (list.size() - 1, 0);
    return std::isnan (value) ? 0 : static_cast<int> (std::clamp (std::round (value), 0.0, last));
}
} // namespace kestruneamp::choices
