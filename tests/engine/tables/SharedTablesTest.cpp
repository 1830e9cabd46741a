#include "tables/Choices.h"
#include "tables/ConsoleKeys.h"
#include "tables/Palette.h"
#include "tables/SettingsKeys.h"

#include <gtest/gtest.h>

namespace
{
// Read by this file's own initialiser while the program loads, before main.
const juce::StringArray reverbTypesAtLoad = kestruneamp::choices::reverbTypes;
} // namespace

TEST (SharedTables, everyNameIsTheOneSharedObject)
{
    const auto& tables = kestruneamp::tables::shared();
    EXPECT_EQ (&tables, &kestruneamp::tables::shared());
    EXPECT_EQ (&kestruneamp::choices::slopes, &tables.choices.slopes);
    EXPECT_EQ (&kestruneamp::prefs::keys::humUpTo, &tables.settingsKeys.humUpTo);
    EXPECT_EQ (&kestruneamp::channels::knobKeys, &tables.consoleKeys.knobKeys);
    EXPECT_EQ (&kestruneamp::theme::violet, &tables.palette.violet);
}

TEST (SharedTables, whatIsReadWhileTheProgramLoadsIsWhatEveryoneReadsLater)
{
    EXPECT_EQ (reverbTypesAtLoad, kestruneamp::choices::reverbTypes);
    EXPECT_EQ (reverbTypesAtLoad.size(), 6);
}
