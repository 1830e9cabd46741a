#pragma once

#include "FactoryIrs.h"

#include <juce_core/juce_core.h>

namespace kestruneamp::tables
{
// The texts of every choice parameter and the few fixed vocabularies the editors and the saved
// state use. A choice's value is its index, so items are only ever appended. Readers find these
// through kestruneamp::choices (Choices.h).
struct ChoiceLists
{
    const juce::StringArray gatePositions { "Start", "End" };
    const juce::StringArray gateDecays { "Normal", "Metal" };
    const juce::StringArray eqModes { "Device Tone", "Universal EQ" };
    const juce::StringArray slopes { "6", "12", "18", "24", "48" }; // dB per octave
    const juce::StringArray cabIrTitles = titlesOf (choices::factoryIrs);
    const juce::StringArray stereoModes { "Mono", "Stereo", "Stereo Space" };
    const juce::StringArray inputNames { "Left", "Right", "L+R" };
    const juce::StringArray inputTags { "left", "right", "both" }; // the input as the saved state writes it
    const juce::StringArray delayDivisions { "1/1", "1/2.", "1/2", "1/2T", "1/4.", "1/4", "1/4T",
                                             "1/8.", "1/8", "1/8T", "1/16.", "1/16", "1/16T" };
    const juce::StringArray places { "PRE", "POST" }; // before or after the cabinet
    const juce::StringArray reverbTypes { "Ambience", "Room", "Hall", "Plate", "Spring", "Modulated" };
    const juce::StringArray toneTypes { "Clean", "Edge", "Crunch", "High-gain", "Modern" }; // the device tone types
    const juce::StringArray compAttacks { "Slow", "Med", "Fast" };
    const juce::StringArray compReleases { "Auto", "Fast", "Slow" };
    const juce::StringArray compCharacters { "Smooth", "Punchy", "Opto", "FET", "Squash" };
    const juce::StringArray driveVoicings { "TS" };
    const juce::StringArray filterModes { "LP", "BP" };
    const juce::StringArray filterDirections { "Up", "Down" };
    const juce::StringArray filterRanges { "Low", "Mid", "High" };
    const juce::StringArray stringCounts { "5 Str", "4 Str" };
    const juce::StringArray playingStyles { "Fingers", "Slap" };

    // The help lines of the bass string-count and playing-style switches.
    const juce::String bassHpfHelp { "STR:   4 or 5 strings, where the low cut sits   (right click: its frequencies)" };
    const juce::String bassLpfHelp { "STYL:   F fingers, S slap, where the high cut sits   (right click: its frequencies)" };

private:
    template <typename Rows>
    static juce::StringArray titlesOf (const Rows& rows)
    {
        juce::StringArray titles;
        for (const auto& row : rows)
            titles.add (juce::String::fromUTF8 (row.title));
        return titles;
    }
};
} // namespace kestruneamp::tables
