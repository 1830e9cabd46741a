#include "RigUnits.h"

#include "capture/RigGainPlan.h"

#include <gtest/gtest.h>

using namespace capture::testing;
using wendmark::rigplayer::matchFile;
using wendmark::rigplayer::planGain;

TEST (RigGainPlan, spreadsTheCapturesAtTheOtherControlsSettingsAlongTheDial)
{
    const auto unit = namUnit ({ controlOf ("gain", Control::gain, { "0", "4", "8" }, 8), controlOf ("channel", Control::channel, { "a", "b" }) },
                               { captureAt ("x", { { "gain", "4" }, { "channel", "a" } }),
                                 captureAt ("y", { { "gain", "0" }, { "channel", "a" } }),
                                 captureAt ("z", { { "gain", "4" }, { "channel", "a" } }), // a second capture at 4: the first wins
                                 captureAt ("w", { { "gain", "8" }, { "channel", "b" } }), // another channel
                                 captureAt ("v", { { "gain", "-8" }, { "channel", "a" } }),
                                 captureAt ("u", { { "gain", "1234567" }, { "channel", "a" } }),
                                 captureAt ("t", { { "gain", " 8 " }, { "channel", "a" } }) });
    const TextMap settings { { "gain", "4" }, { "channel", "a" } };

    const auto plan = planGain (unit, settings, "gain", 6.0, 0.5, 1.0, 0.05);
    ASSERT_EQ (plan.entries.size(), 3u);
    EXPECT_EQ (plan.entries[0].file, 1);
    EXPECT_EQ (plan.entries[1].file, 0);
    EXPECT_EQ (plan.entries[2].file, 6);
    EXPECT_EQ (plan.entries[2].position, 8.0);
    EXPECT_EQ (plan.loIndex, 1);
    EXPECT_EQ (plan.hiIndex, 2);
    EXPECT_EQ (plan.loFile, 0);
    EXPECT_EQ (plan.hiFile, 6);
    EXPECT_DOUBLE_EQ (plan.fraction, 0.5);
    EXPECT_EQ (plan.value, 6.0);
}

TEST (RigGainPlan, theCrossfadeSpansItsWidthAroundTheCrossover)
{
    const auto unit = dialUnit ({ 0, 10 });
    const struct
    {
        double crossover, width, value, fraction;
    } cases[] = {
        { 0.5, 1.0, 3.0, 0.3 },
        { 0.3, 0.5, 1.0, 0.0 }, // below the crossfade
        { 0.3, 0.5, 2.0, 0.05 * 0.5 / 0.15 },
        { 0.3, 0.5, 3.0, 0.5 },
        { 0.3, 0.5, 5.0, 0.2 * 0.5 / 0.35 + 0.5 },
        { 0.3, 0.5, 7.0, 1.0 }, // above it
        { 0.3, 0.0, 2.9, 0.0 }, // a hard switch at the crossover
        { 0.3, 0.0, 3.0, 1.0 },
        { 0.0, 1.0, 0.05, 0.25 }, // the crossover is kept off the ends: 0.01
        { 0.5, 1.0, 0.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        const auto plan = planGain (unit, { { "gain", "0" } }, "gain", c.value, c.crossover, c.width, 0.05);
        EXPECT_NEAR (plan.fraction, c.fraction, 1e-12) << c.crossover << " " << c.width << " " << c.value;
        EXPECT_EQ (plan.overshootDb, 0.0);
    }
}

TEST (RigGainPlan, withoutADialTheCaptureTakenAtExactlyTheseSettingsPlays)
{
    const auto unit = namUnit ({ controlOf ("channel", Control::channel, { "a", "b" }) },
                               { captureAt ("x", { { "channel", "a" }, { "extra", "1" } }), captureAt ("y", { { "channel", "b" } }),
                                 captureAt ("z", { { "channel", "b" } }) });
    const struct
    {
        std::string gainControl;
        TextMap settings;
        int file;
    } cases[] = {
        { "", { { "channel", "b" } }, 1 },
        { "gain", { { "channel", "b" } }, 1 }, // no capture on a dial: the exact match
        { "", { { "channel", "a" } }, -1 },    // x also records "extra"
        { "", {}, -1 },
    };
    for (const auto& c : cases)
    {
        const auto plan = planGain (unit, c.settings, c.gainControl, 3.0, 0.5, 1.0, 0.05);
        EXPECT_EQ (plan.loFile, c.file);
        EXPECT_EQ (plan.hiFile, c.file);
        EXPECT_EQ (plan.loIndex, -1);
        EXPECT_TRUE (plan.entries.empty());
    }
}

TEST (RigGainPlan, matchFilePicksTheCaptureThatKeepsMostControlsWhereTheyAre)
{
    const auto unit = namUnit ({ controlOf ("channel", Control::channel, { "clean", "drive" }),
                                 controlOf ("bright", Control::boost, { "on", "off" }),
                                 controlOf ("mid", Control::generic, { "0", "1" }) },
                               { captureAt ("f0", { { "channel", "clean" }, { "bright", "off" }, { "mid", "0" } }),
                                 captureAt ("f1", { { "channel", "drive" }, { "bright", "on" }, { "mid", "1" } }),
                                 captureAt ("f2", { { "channel", "drive" }, { "bright", "off" }, { "mid", "1" } }),
                                 captureAt ("f3", { { "channel", "drive" }, { "bright", "off" }, { "mid", "0" } }),
                                 captureAt ("f4", { { "channel", "drive" }, { "bright", "on" }, { "mid", "1" }, { "x", "1" } }),
                                 captureAt ("f5", { { "channel", "drive" }, { "bright", "off" }, { "mid", "2" } }) });
    // P keeps the bright switch, Q keeps mid, which is also at its default.
    auto tie = unit;
    tie.captures.files = { captureAt ("P", { { "channel", "drive" }, { "bright", "on" }, { "mid", "1" } }),
                           captureAt ("Q", { { "channel", "drive" }, { "bright", "dim" }, { "mid", "0" } }) };
    const struct
    {
        const char* what;
        const RigUnit& unit;
        TextMap settings;
        std::string control, text;
        const char* file;
    } cases[] = {
        { "an exact match", unit, { { "channel", "clean" }, { "bright", "on" }, { "mid", "1" } }, "channel", "drive", "f1" },
        { "the most controls kept", unit, { { "channel", "clean" }, { "bright", "on" }, { "mid", "0" } }, "channel", "drive", "f3" },
        { "on a tie, the most at their defaults", tie, { { "channel", "clean" }, { "bright", "on" }, { "mid", "0" } }, "channel", "drive", "Q" },
        { "a value no capture has", unit, { { "channel", "clean" } }, "channel", "crunch", nullptr },
        { "a control no capture records", unit, { { "channel", "clean" } }, "volume", "2", nullptr },
    };
    for (const auto& c : cases)
    {
        auto settings = c.settings;
        const auto* file = matchFile (c.unit, settings, c.control, c.text);
        if (c.file == nullptr)
        {
            EXPECT_EQ (file, nullptr) << c.what;
            EXPECT_EQ (settings, c.settings) << c.what << ": the settings are restored";
        }
        else
        {
            ASSERT_NE (file, nullptr) << c.what;
            EXPECT_EQ (file->file, c.file) << c.what;
            EXPECT_EQ (settings, file->settings) << c.what;
        }
    }

    TextMap settings;
    EXPECT_EQ (matchFile (namUnit ({}, {}), settings, "channel", "drive"), nullptr);
}
