#include "capture/DeviceLibrary.h"
#include "capture/RigRecords.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace wendmark::rigplayer;
using kestruneamp::device::DeviceLibrary;

TEST (RigVocabularies, wordsMapByTheirTablesAndOnlyBandTypesReportFailure)
{
    using kestruneamp::device::slotFromText;
    using kestruneamp::device::toneTypeFromText;

    EXPECT_EQ (toneTypeFromText ("  HIGH-Gain \t"), DeviceLibrary::hiGain);
    EXPECT_EQ (toneTypeFromText ("hi-gain"), DeviceLibrary::hiGain);
    EXPECT_EQ (toneTypeFromText ("high gain"), DeviceLibrary::clean);
    EXPECT_EQ (toneTypeFromText (""), DeviceLibrary::clean);
    EXPECT_EQ (toneTypeFromText ("Crunch"), DeviceLibrary::crunch);
    EXPECT_EQ (toneTypeFromText ("modern"), DeviceLibrary::modern);

    EXPECT_EQ (slotFromText (""), DeviceLibrary::unspecified);
    EXPECT_EQ (slotFromText ("  "), DeviceLibrary::unspecified);
    EXPECT_EQ (slotFromText (" AMP"), DeviceLibrary::amp);
    EXPECT_EQ (slotFromText ("preamp"), DeviceLibrary::amp);
    EXPECT_EQ (slotFromText ("Pedal"), DeviceLibrary::pedal);
    EXPECT_EQ (slotFromText ("preamplifier"), DeviceLibrary::other);

    int type = -7;
    EXPECT_FALSE (bandTypeFromText ("Bell", type));
    EXPECT_EQ (type, -7);
    for (const auto& [word, expected] : { std::pair { "low_shelf", 0 }, { "bell", 1 }, { "high_shelf", 2 }, { "tilt", 3 } })
    {
        EXPECT_TRUE (bandTypeFromText (word, type));
        EXPECT_EQ (type, expected) << word;
    }

    EXPECT_EQ (kestruneamp::device::metaValue ({ { "a", "1" } }, "a"), "1");
    EXPECT_EQ (kestruneamp::device::metaValue ({ { "a", "1" } }, "b"), "");
}

TEST (RigRecords, positionNumbersAreOneToSixDigitsAfterTrimming)
{
    const struct
    {
        const char* text;
        bool number;
        int value;
    } cases[] = { { "5", true, 5 }, { " 12\t", true, 12 }, { "05", true, 5 }, { "999999", true, 999999 }, { "1000000", false, 0 }, { "-1", false, 0 }, { "+1", false, 0 }, { "5.0", false, 0 }, { "", false, 0 }, { "  ", false, 0 }, { "1 2", false, 0 }, { "x", false, 0 } };

    for (const auto& c : cases)
    {
        int value = -1;
        EXPECT_EQ (positionNumber (c.text, value), c.number) << '"' << c.text << '"';
        if (c.number)
        {
            EXPECT_EQ (value, c.value) << c.text;
        }
    }
}

TEST (RigRecords, aControlDefaultsToItsOffBoostItsMiddleGainOrItsFirstValue)
{
    const struct
    {
        int role;
        std::vector<std::string> values;
        int sweep;
        std::string expected;
    } cases[] = {
        { Control::boost, { "on", " OFF ", "2" }, 0, " OFF " },
        { Control::boost, { "on", "high" }, 0, "on" },
        { Control::boost, { "on", "" }, 0, "" },
        { Control::gain, { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" }, 0, "5" },
        { Control::gain, { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" }, 7, "3" },
        { Control::gain, { "1", "2", "4" }, 0, "2" },
        { Control::gain, { "low", "high" }, 0, "low" },
        { Control::gain, { "x", "2", "4" }, 0, "2" }, // middle 3: equal distance, the earlier wins
        { Control::channel, { "B", "A" }, 0, "B" },
        { Control::generic, {}, 0, "" },
    };

    for (const auto& c : cases)
    {
        Control control;
        control.role = c.role;
        control.values = c.values;
        control.sweep = c.sweep;
        EXPECT_EQ (control.defaultValue(), c.expected) << "role " << c.role << ", sweep " << c.sweep;
    }
}

TEST (RigRecords, normOfAndOffsetFromReferenceFollowTheNumberedTravel)
{
    Section section;
    section.sweep = 10;
    section.reference = "5";

    double norm = -1.0;
    EXPECT_TRUE (section.normOf ("5", norm));
    EXPECT_DOUBLE_EQ (norm, 0.5);
    EXPECT_TRUE (section.normOf (" 12 ", norm));
    EXPECT_DOUBLE_EQ (norm, 1.0);
    EXPECT_TRUE (section.normOf ("05", norm));
    EXPECT_DOUBLE_EQ (norm, 0.5);
    EXPECT_FALSE (section.normOf ("1234567", norm));
    EXPECT_FALSE (section.normOf ("-3", norm));

    for (const auto& [x, offset] : { std::pair { 0.0, -1.0 }, { 0.25, -0.5 }, { 0.5, 0.0 }, { 0.75, 0.5 }, { 1.0, 1.0 }, { 1.5, 1.0 } })
        EXPECT_DOUBLE_EQ (section.offsetFromReference (x), offset) << x;

    section.reference = "10";
    EXPECT_DOUBLE_EQ (section.offsetFromReference (0.0), -1.0);
    EXPECT_DOUBLE_EQ (section.offsetFromReference (0.9), -0.1);
    EXPECT_DOUBLE_EQ (section.offsetFromReference (1.0), 0.0);

    for (const char* reference : { "11", "x", "" })
    {
        section.reference = reference;
        EXPECT_EQ (section.offsetFromReference (0.2), 0.0) << reference;
    }

    section.sweep = 0;
    section.reference = "5";
    EXPECT_FALSE (section.normOf ("5", norm));
    EXPECT_EQ (section.offsetFromReference (0.2), 0.0);
}

TEST (RigRecords, sweepAtInterpolatesFrequencyGeometricallyAndQLinearly)
{
    Section section;
    section.sweep = 4;
    const auto position = [] (const char* value, double norm, double hz, double q) {
        Section::Position p;
        p.value = value;
        p.norm = norm;
        p.hz = hz;
        p.q = q;
        return p;
    };
    section.positions = { position ("0", 0.0, 100.0, 0.5), position ("2", 0.5, 400.0, 1.5), position ("4", 1.0, 1600.0, 2.5) };

    const struct
    {
        const char* setting;
        bool found;
        double hz;
        double q;
    } cases[] = { { "1", true, 200.0, 1.0 }, { "2", true, 400.0, 1.5 }, { "3", true, 800.0, 2.0 }, { "6", true, 1600.0, 2.5 }, { "0", true, 100.0, 0.5 }, { "wide", false, 0.0, 0.0 } };

    for (const auto& c : cases)
    {
        double hz = -1.0, q = -1.0;
        EXPECT_EQ (section.sweepAt (c.setting, hz, q), c.found) << c.setting;
        if (c.found)
        {
            EXPECT_NEAR (hz, c.hz, 1e-9) << c.setting;
            EXPECT_NEAR (q, c.q, 1e-12) << c.setting;
        }
    }

    // A position's own value counts even on a travel that is not numbered.
    section.sweep = 0;
    section.positions[1].value = "mid";
    double hz = 0.0, q = 0.0;
    EXPECT_TRUE (section.sweepAt ("mid", hz, q));
    EXPECT_EQ (hz, 400.0);
    EXPECT_FALSE (section.sweepAt ("3", hz, q));

    // A bracketing position without a frequency, and a frequency that overflows, give none.
    section.sweep = 4;
    section.positions[1].value = "2";
    section.positions[0].hz = 0.0;
    EXPECT_FALSE (section.sweepAt ("1", hz, q));
    section.positions[0].hz = 1e-300;
    section.positions[1].hz = 1.7e308;
    EXPECT_FALSE (section.sweepAt ("1", hz, q));
    EXPECT_TRUE (section.sweepAt ("0", hz, q));
    EXPECT_FALSE (section.sweepAt ("", hz, q));
}
