#include "processor/PreferenceCells.h"

#include "TestProducts.h"
#include "analysis/Tunings.h"
#include "processor/SettingsStore.h"

#include <gtest/gtest.h>

#include <functional>

namespace prefs = kestruneamp::prefs;
using kestrune::testing::freshProduct;
using wendmark::appkit::SettingsStore;

namespace
{
// A product whose settings.json holds exactly this text before any cell reads it.
const kestruneamp::Product& productWithSettings (const juce::String& json, std::int32_t chainKind = 1)
{
    const auto& product = freshProduct ("Cells", chainKind);
    const auto file = SettingsStore::forProduct (product).settingsFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithText (json);
    return product;
}

double readCell (const char* cell, const kestruneamp::Product& product)
{
    const std::map<std::string, std::function<double (const kestruneamp::Product&)>> cells {
        { "tuner_display", [] (auto& p) { return *prefs::tunerDisplay (p); } },
        { "tuner_tuning", [] (auto& p) { return *prefs::tunerTuning (p); } },
        { "tuner_reference_hz", [] (auto& p) { return *prefs::tunerReferenceHz (p); } },
        { "tuner_floor_db", [] (auto& p) { return *prefs::tunerFloorDb (p); } },
        { "hum_mains", [] (auto& p) { return prefs::humMains (p)->load(); } },
        { "hum_last_on", [] (auto& p) { return prefs::humLastOn (p)->load(); } },
        { "view_lit_by_guitar", [] (auto& p) { return prefs::viewLitByGuitar (p)->load() ? 1 : 0; } },
        { "hum_width_playing", [] (auto& p) { return prefs::humWidthPlaying (p)->load(); } },
        { "hum_width_quiet", [] (auto& p) { return prefs::humWidthQuiet (p)->load(); } },
        { "hum_up_to", [] (auto& p) { return prefs::humUpTo (p)->load(); } },
    };
    return cells.at (cell) (product);
}
} // namespace

TEST (PreferenceCells, withoutSettingsEveryCellHoldsItsDefault)
{
    struct Case
    {
        const char* cell;
        double expected;
    };
    const Case cases[] = {
        { "tuner_display", 0 },
        { "tuner_tuning", 4 },
        { "tuner_reference_hz", 440 },
        { "tuner_floor_db", -60 },
        { "hum_mains", 0 },
        { "hum_last_on", 3 },
        { "view_lit_by_guitar", 0 },
        { "hum_width_playing", 0.5 },
        { "hum_width_quiet", 3 },
        { "hum_up_to", 2000 },
    };

    for (const char* content : { "", "{}", "[1,2]" })
    {
        const auto& product = productWithSettings (content);
        for (const auto& c : cases)
            EXPECT_EQ (readCell (c.cell, product), c.expected) << c.cell << " with settings '" << content << "'";
    }

    EXPECT_EQ (*prefs::tunerTuning (freshProduct ("Guitar", 2)), 0);
    EXPECT_TRUE (prefs::viewLitByGuitar (freshProduct ("Lit", 1, true))->load());
}

TEST (PreferenceCells, storedValuesAreConvertedAndSnappedToWhatTheInterfaceOffers)
{
    struct Case
    {
        const char* cell;
        const char* stored;
        double expected;
    };
    const Case cases[] = {
        { "tuner_reference_hz", "434", 432 },
        { "tuner_reference_hz", "435", 436 },
        { "tuner_reference_hz", "500", 445 },
        { "tuner_reference_hz", "0", 432 },
        { "tuner_reference_hz", "439.9", 439 },
        { "tuner_reference_hz", "\"441\"", 441 },
        { "tuner_floor_db", "-55", -60 },
        { "tuner_floor_db", "-65", -70 },
        { "tuner_floor_db", "-75", -80 },
        { "tuner_floor_db", "-100", -80 },
        { "tuner_floor_db", "0", -50 },
        { "tuner_display", "1", 1 },
        { "tuner_display", "2", 2 },
        { "tuner_display", "3", 3 },
        { "tuner_display", "4", 0 },
        { "tuner_display", "-1", 0 },
        { "tuner_display", "\"abc\"", 0 },
        { "tuner_tuning", "\"guitar\"", 4 },
        { "tuner_tuning", "\"bass-5\"", 5 },
        { "tuner_tuning", "\"bass-6\"", 6 },
        { "tuner_tuning", "\"BASS-5\"", 4 },
        { "tuner_tuning", "\"bass-half-down\"", 8 },
        { "hum_mains", "\"auto\"", 3 },
        { "hum_mains", "\"50\"", 1 },
        { "hum_mains", "\"60\"", 2 },
        { "hum_mains", "\"off\"", 0 },
        { "hum_mains", "\"55\"", 0 },
        { "hum_last_on", "\"off\"", 3 },
        { "hum_last_on", "\"auto\"", 3 },
        { "hum_last_on", "\"50\"", 1 },
        { "hum_last_on", "\"60\"", 2 },
        { "view_lit_by_guitar", "true", 1 },
        { "view_lit_by_guitar", "false", 0 },
        { "hum_width_playing", "3", 2 },
        { "hum_width_playing", "0.375", 0.25 },
        { "hum_width_playing", "10", 4 },
        { "hum_width_quiet", "2", 1 },
        { "hum_width_quiet", "4.5", 3 },
        { "hum_up_to", "1600", 1200 },
        { "hum_up_to", "2600", 2000 },
        { "hum_up_to", "9000", 6400 },
        { "hum_up_to", "10000", 6400 },
    };

    for (const auto& c : cases)
    {
        const auto& product = productWithSettings (juce::String ("{\"irs_gathered\": 5, \"") + c.cell + "\": " + c.stored + "}");
        EXPECT_EQ (readCell (c.cell, product), c.expected) << c.cell << " stored as " << c.stored;
    }

    const auto& guitar = productWithSettings ("{\"tuner_tuning\": \"bass-5\"}", 2);
    EXPECT_EQ (*prefs::tunerTuning (guitar), 0);
}

TEST (PreferenceCells, aCellIsReadOnceAndKeptPerProduct)
{
    const auto& first = productWithSettings ("{\"tuner_reference_hz\": 442}");
    const auto& second = freshProduct ("Other");

    int* cell = prefs::tunerReferenceHz (first);
    EXPECT_EQ (*cell, 442);
    EXPECT_EQ (prefs::tunerReferenceHz (first), cell);
    EXPECT_NE (prefs::tunerReferenceHz (second), cell);

    // A later change of the file does not reach the running cell; a write through the pointer
    // does not reach the other product.
    SettingsStore::forProduct (first).set ("tuner_reference_hz", 432);
    EXPECT_EQ (*prefs::tunerReferenceHz (first), 442);
    *cell = 444;
    EXPECT_EQ (*prefs::tunerReferenceHz (second), 440);
}

TEST (PreferenceCells, setTuningStoresTheRowAndPersistsTheRowsOwnId)
{
    struct Case
    {
        const char* id;
        int row;
        const char* stored;
    };
    const Case cases[] = {
        { "bass-6", 6, "bass-6" },
        { "guitar", 4, "bass-4" },
        { "", 4, "bass-4" },
        { "bass-drop-d", 7, "bass-drop-d" },
    };

    for (const auto& c : cases)
    {
        const auto& product = freshProduct ("Tuning");
        prefs::setTuning (product, c.id);
        EXPECT_EQ (*prefs::tunerTuning (product), c.row) << c.id;
        EXPECT_EQ (SettingsStore::forProduct (product).get ("tuner_tuning", {}), juce::var (c.stored)) << c.id;
        EXPECT_STREQ (kestruneamp::tunings[static_cast<size_t> (c.row)].id, c.stored);
    }
}

TEST (PreferenceCells, writersSnapToTheNearestOfferedValueWithTiesGoingLow)
{
    EXPECT_EQ (prefs::snapTunerReferenceHz (437), 437);
    EXPECT_EQ (prefs::snapTunerReferenceHz (-5), 432);
    EXPECT_EQ (prefs::snapTunerFloorDb (-45), -50);
    EXPECT_EQ (prefs::snapHumWidthPlaying (0.75f), 0.5f);
    EXPECT_EQ (prefs::snapHumWidthPlaying (std::numeric_limits<float>::quiet_NaN()), 0.25f);
    EXPECT_EQ (prefs::snapHumWidthQuiet (2.0f), 1.0f);
    EXPECT_EQ (prefs::snapHumUpTo (4000.0f), 3200.0f);
}
