#include "processor/DeviceTexts.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using wendmark::rigplayer::EqBand;
using wendmark::rigplayer::RigUnit;
using Position = wendmark::rigplayer::Section::Position;

namespace
{
Position position (const char* value, std::vector<EqBand> bands = {})
{
    Position p;
    p.value = value;
    p.sections = std::move (bands);
    return p;
}

EqBand band (int type, double hz, double gainDb)
{
    EqBand b;
    b.type = type;
    b.hz = hz;
    b.gain_db = gainDb;
    return b;
}

const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7"));
} // namespace

TEST (DeviceTexts, aToneSwitchNamesWhatEachPositionMovesByHalfADecibelOrMore)
{
    EXPECT_EQ (describeToneSwitch ("Bright", { position ("off"), position ("on", { band (2, 4000.0, 4.0) }) }),
               "BRIGHT:   OFF  flat   " + dot + "   ON  more highs");
    struct Case
    {
        EqBand band;
        const char* words;
    };
    const Case cases[] = {
        { band (1, 500.0, 0.49), "flat" },
        { band (1, 500.0, -0.5), "less mids" },
        { band (0, 5000.0, 2.0), "more lows" },
        { band (1, 249.0, 2.0), "more low mids" },
        { band (3, 250.0, 2.0), "more mids" },
        { band (1, 2500.0, 2.0), "more highs" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (describeToneSwitch ("s", { position ("p", { c.band }) }), juce::String ("S:   P  ") + c.words) << c.words;
    EXPECT_EQ (describeToneSwitch ("Mid", { position ("x", { band (0, 80.0, -3.0), band (1, 800.0, 2.0) }) }),
               "MID:   X  less lows, more mids");
    EXPECT_EQ (describeToneSwitch ("Empty", {}), "EMPTY:   ");
}

TEST (DeviceTexts, plainSettingsAreWrittenAfterTheirName)
{
    const std::pair<const char*, bool> plain[] = { { "7", true }, { " -3.5 ", true }, { "ON", true }, { "oFf", true }, { "", false }, { "3 dB", false }, { "warm", false }, { "   ", false } };
    for (const auto& [value, expected] : plain)
        EXPECT_EQ (isPlainSetting (value), expected) << value;
    EXPECT_EQ (settingText ("Gain", "7"), "GAIN 7");
    EXPECT_EQ (settingText (" Bright ", " on "), "BRIGHT ON");
    EXPECT_EQ (settingText ("Voice", " Warm "), "WARM");
}

TEST (DeviceTexts, theCircuitTextGivesItsKnownPartsWithTheirCounts)
{
    const auto parts = parseCircuit ("tube:3, fet, ic:0");
    ASSERT_EQ (parts.size(), 2u);
    EXPECT_EQ (parts[0], (CircuitPart { tubeKind, 3 }));
    EXPECT_EQ (parts[1], (CircuitPart { fetKind, 1 }));
    EXPECT_EQ (parseCircuit (" NPN : +40 , valve, diode:-2, ,Transformer: 2x, dsp: x"),
               (std::vector<CircuitPart> { { bjtKind, 12 }, { transformerKind, 2 } }));
    EXPECT_TRUE (parseCircuit ("").empty());
}

TEST (DeviceTexts, capturesOnTheDialCountTheLargestGroupOfOtherSettings)
{
    RigUnit unit;
    for (const char* gain : { "2", "4", "6", "8" })
        unit.captures.files.push_back ({ std::string ("off") + gain + ".nam", { { "GAIN", gain }, { "BRIGHT", "off" } } });
    for (const char* gain : { "2", "4" })
        unit.captures.files.push_back ({ std::string ("on") + gain + ".nam", { { "GAIN", gain }, { "BRIGHT", "on" } } });
    unit.captures.files.push_back ({ "off2.nam", { { "GAIN", "2" }, { "BRIGHT", "off" } } }); // the same file again
    EXPECT_EQ (capturesOnDial (unit, "GAIN"), 4);
    EXPECT_EQ (capturesOnDial (unit, ""), 0);
    EXPECT_EQ (plateLines (nullptr, &unit, "GAIN").heading, juce::StringArray ("4 CAPTURES ON THE DIAL"));
    unit.captures.files.resize (1);
    EXPECT_EQ (plateLines (nullptr, &unit, "GAIN").heading, juce::StringArray ("1 CAPTURE ON THE DIAL"));
}

TEST (DeviceTexts, thePlateTakesItsFactsFromTheFirstUnitThatIsNotOther)
{
    device::DeviceLibrary::Pack pack;
    pack.alias = "Blue Box";
    pack.rig.modeled_by = " studio k ";
    pack.rig.chain.resize (4);
    for (auto& unit : pack.rig.chain)
        unit.gear.make = "Wrong";
    auto& nam = pack.rig.chain[3];
    nam.kind = RigUnit::nam;
    nam.gear = { .make = " acme ", .year = 1972, .serial_number = "ab12", .designed_in = "usa", .made_in = "USA" };
    nam.circuit = "tube:2, fet";

    auto lines = plateLines (&pack, &nam, {});
    EXPECT_EQ (lines.heading, juce::StringArray ("BLUE BOX", "ACME", "TUBE:2 " + dot + "  FET"));
    EXPECT_EQ (lines.facts, juce::StringArray ("1972 " + dot + " S/N AB12", "MADE IN USA", "CAPTURED BY STUDIO K"));

    nam.gear = { .year = 0, .designed_in = "Japan" };
    pack.rig.modeled_by.clear();
    EXPECT_EQ (plateLines (&pack, nullptr, {}).facts, juce::StringArray ("DESIGNED IN JAPAN"));
    nam.gear = { .year = 1972, .designed_in = "Japan", .made_in = "China" };
    EXPECT_EQ (plateLines (&pack, nullptr, {}).facts,
               juce::StringArray ("1972", "DESIGNED IN JAPAN " + dot + " MADE IN CHINA"));
    EXPECT_TRUE (plateLines (nullptr, nullptr, {}).heading.isEmpty());
}
