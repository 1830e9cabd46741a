#include "tables/SettingsKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace prefs = kestruneamp::prefs;

TEST (SettingsKeys, everyKeyHasItsSnakeCaseText)
{
    struct Case
    {
        const juce::Identifier& key;
        const char* text;
    };
    const Case cases[] = {
        { prefs::keys::showDemoPlayer, "show_demo_player" },
        { prefs::keys::eqRowOnTop, "eq_row_on_top" },
        { prefs::keys::showSpectra, "show_spectra" },
        { prefs::keys::viewLitByGuitar, "view_lit_by_guitar" },
        { prefs::keys::tunerFloorDb, "tuner_floor_db" },
        { prefs::keys::tunerReferenceHz, "tuner_reference_hz" },
        { prefs::keys::tunerDisplay, "tuner_display" },
        { prefs::keys::tunerTuning, "tuner_tuning" },
        { prefs::keys::humMains, "hum_mains" },
        { prefs::keys::humLastOn, "hum_last_on" },
        { prefs::keys::irsGathered, "irs_gathered" },
        { prefs::keys::humWidthPlaying, "hum_width_playing" },
        { prefs::keys::humWidthQuiet, "hum_width_quiet" },
        { prefs::keys::humUpTo, "hum_up_to" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.key.toString(), c.text);
}

TEST (SettingsKeys, defaultsAreWhatAMachineWithoutSettingsShows)
{
    EXPECT_FALSE (prefs::defaults::showDemoPlayer);
    EXPECT_FALSE (prefs::defaults::eqRowOnTop);
    EXPECT_TRUE (prefs::defaults::showSpectra);
    EXPECT_EQ (prefs::defaults::tunerFloorDb, -60);
    EXPECT_EQ (prefs::defaults::tunerReferenceHz, 440);
    EXPECT_EQ (prefs::defaults::tunerDisplay, 0);
    EXPECT_STREQ (prefs::defaults::tunerTuning, "");
    EXPECT_STREQ (prefs::defaults::humMains, "off");
    EXPECT_STREQ (prefs::defaults::humLastOn, "auto");
    EXPECT_EQ (prefs::defaults::humWidthPlaying, 0.5);
    EXPECT_EQ (prefs::defaults::humWidthQuiet, 3.0);
    EXPECT_EQ (prefs::defaults::humUpTo, 2000.0);
}

TEST (SettingsKeys, allowedValuesAscendAndHoldEveryDefault)
{
    auto check = [] (const char* name, const auto& values, double defaultValue, std::vector<double> expected) {
        EXPECT_EQ (std::vector<double> (values.begin(), values.end()), expected) << name;
        EXPECT_NE (std::find (expected.begin(), expected.end(), defaultValue), expected.end()) << name;
    };

    check ("tuner_floor_db", prefs::allowed::tunerFloorDb, prefs::defaults::tunerFloorDb, { -80, -70, -60, -50 });
    check ("tuner_reference_hz", prefs::allowed::tunerReferenceHz, prefs::defaults::tunerReferenceHz,
           { 432, 436, 437, 438, 439, 440, 441, 442, 443, 444, 445 });
    check ("tuner_display", prefs::allowed::tunerDisplay, prefs::defaults::tunerDisplay, { 0, 1, 2, 3 });
    check ("hum_width_playing", prefs::allowed::humWidthPlaying, prefs::defaults::humWidthPlaying, { 0.25, 0.5, 1, 2, 4 });
    check ("hum_width_quiet", prefs::allowed::humWidthQuiet, prefs::defaults::humWidthQuiet, { 1, 3, 6 });
    check ("hum_up_to", prefs::allowed::humUpTo, prefs::defaults::humUpTo, { 1200, 2000, 3200, 4800, 6400 });
}

TEST (SettingsKeys, mainsTextsAreIndexedByMainsCode)
{
    EXPECT_STREQ (prefs::mainsTexts[0], "off");
    EXPECT_STREQ (prefs::mainsTexts[1], "50");
    EXPECT_STREQ (prefs::mainsTexts[2], "60");
    EXPECT_STREQ (prefs::mainsTexts[3], "auto");
    EXPECT_STREQ (prefs::mainsTexts[0], prefs::defaults::humMains);
    EXPECT_STREQ (prefs::mainsTexts[3], prefs::defaults::humLastOn);
}
