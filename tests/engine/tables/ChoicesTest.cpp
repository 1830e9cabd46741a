#include "tables/Choices.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace choices = kestruneamp::choices;

TEST (Choices, everyListHoldsItsItemsInOrder)
{
    struct Case
    {
        const char* name;
        const juce::StringArray& list;
        std::vector<const char*> items;
    };
    const Case cases[] = {
        { "gatePositions", choices::gatePositions, { "Start", "End" } },
        { "gateDecays", choices::gateDecays, { "Normal", "Metal" } },
        { "eqModes", choices::eqModes, { "Device Tone", "Universal EQ" } },
        { "slopes", choices::slopes, { "6", "12", "18", "24", "48" } },
        { "stereoModes", choices::stereoModes, { "Mono", "Stereo", "Stereo Space" } },
        { "inputNames", choices::inputNames, { "Left", "Right", "L+R" } },
        { "inputTags", choices::inputTags, { "left", "right", "both" } },
        { "delayDivisions", choices::delayDivisions, { "1/1", "1/2.", "1/2", "1/2T", "1/4.", "1/4", "1/4T", "1/8.", "1/8", "1/8T", "1/16.", "1/16", "1/16T" } },
        { "places", choices::places, { "PRE", "POST" } },
        { "reverbTypes", choices::reverbTypes, { "Ambience", "Room", "Hall", "Plate", "Spring", "Modulated" } },
        { "toneTypes", choices::toneTypes, { "Clean", "Edge", "Crunch", "High-gain", "Modern" } },
        { "compAttacks", choices::compAttacks, { "Slow", "Med", "Fast" } },
        { "compReleases", choices::compReleases, { "Auto", "Fast", "Slow" } },
        { "compCharacters", choices::compCharacters, { "Smooth", "Punchy", "Opto", "FET", "Squash" } },
        { "driveVoicings", choices::driveVoicings, { "TS" } },
        { "filterModes", choices::filterModes, { "LP", "BP" } },
        { "filterDirections", choices::filterDirections, { "Up", "Down" } },
        { "filterRanges", choices::filterRanges, { "Low", "Mid", "High" } },
        { "stringCounts", choices::stringCounts, { "5 Str", "4 Str" } },
        { "playingStyles", choices::playingStyles, { "Fingers", "Slap" } },
    };

    for (const auto& c : cases)
    {
        ASSERT_EQ (c.list.size(), static_cast<int> (c.items.size())) << c.name;
        for (int i = 0; i < c.list.size(); ++i)
            EXPECT_EQ (c.list[i], juce::String (c.items[static_cast<size_t> (i)])) << c.name << " item " << i;
    }
}

TEST (Choices, theCabinetListShowsTheFactoryTitlesInRowOrder)
{
    ASSERT_EQ (choices::cabIrTitles.size(), 31);
    for (int row = 0; row < 31; ++row)
        EXPECT_EQ (choices::cabIrTitles[row], juce::String (choices::factoryIrs[static_cast<size_t> (row)].title));

    EXPECT_EQ (choices::cabIrTitles[choices::defaultFactoryIr], "RED GIANT");
    EXPECT_EQ (choices::cabIrTitles.indexOf ("DARK MATTER"), 21);
}

TEST (Choices, textsAreFoundOnlyByTheirExactSpelling)
{
    EXPECT_EQ (choices::reverbTypes.indexOf ("Plate"), 3);
    EXPECT_EQ (choices::compCharacters.indexOf ("Opto"), 2);
    EXPECT_EQ (choices::inputTags.indexOf ("both"), 2);
    EXPECT_EQ (choices::inputTags.indexOf ("Both"), -1);
    EXPECT_EQ (choices::reverbTypes.indexOf ("Shimmer"), -1);
    EXPECT_EQ (choices::slopes[5], juce::String());
    EXPECT_EQ (choices::slopes[-1], juce::String());
}

TEST (Choices, aChoiceValueIsRoundedAndClampedToItsList)
{
    struct Case
    {
        double value;
        int index;
    };
    const Case cases[] = {
        { 20.0, 12 },
        { -3.0, 0 },
        { 5.4, 5 },
        { 5.5, 6 },
        { 11.6, 12 },
        { 0.0, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
        { std::numeric_limits<double>::infinity(), 12 },
        { -std::numeric_limits<double>::infinity(), 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (choices::clampedIndex (c.value, choices::delayDivisions), c.index) << c.value;

    EXPECT_EQ (choices::delayDivisions[choices::clampedIndex (20.0, choices::delayDivisions)], "1/16T");
    EXPECT_EQ (choices::delayDivisions[choices::clampedIndex (-3.0, choices::delayDivisions)], "1/1");
    EXPECT_EQ (choices::clampedIndex (7.0, juce::StringArray()), 0);
}

TEST (Choices, theBassSwitchHelpLinesAreSpelledExactly)
{
    EXPECT_EQ (choices::bassHpfHelp, "STR:   4 or 5 strings, where the low cut sits   (right click: its frequencies)");
    EXPECT_EQ (choices::bassLpfHelp, "STYL:   F fingers, S slap, where the high cut sits   (right click: its frequencies)");
    EXPECT_EQ (choices::bassHpfHelp.length(), 78);
    EXPECT_EQ (choices::bassLpfHelp.length(), 83);

    for (const auto* line : { &choices::bassHpfHelp, &choices::bassLpfHelp })
    {
        EXPECT_TRUE (line->contains (":   ") && ! line->contains (":    ")) << *line;
        EXPECT_TRUE (line->contains ("   (") && ! line->contains ("    (")) << *line;
    }
}

TEST (Choices, theAudioThreadBoundsItsChoicesWithoutAllocating)
{
    int sum = 0;
    {
        kestrune::testing::ScopedAllocationCounter counter;
        for (const auto* list : { &choices::stereoModes, &choices::slopes, &choices::delayDivisions, &choices::reverbTypes })
            sum += list->size() + choices::clampedIndex (99.0, *list);
        EXPECT_EQ (counter.count(), 0);
    }
    EXPECT_EQ (sum, 3 + 5 + 13 + 6 + 2 + 4 + 12 + 5);
}
