#include "CommaDecimalLocale.h"
#include "cabir/synth/CabParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

using cabir::synth::Band;
using cabir::synth::Cab;
using cabir::synth::ConeMode;
using cabir::synth::KeyValues;
using cabir::synth::readCabParameters;
using cabir::synth::Xy;

namespace
{
// Every key/value case of the reader with what it must give; run as it is and again under a
// comma-decimal locale, where the C library would read "0.5" as 0.
void checkTheReaderTable()
{
    const Cab defaults;
    EXPECT_EQ (readCabParameters ({}), defaults);
    EXPECT_TRUE (readCabParameters ({}).driverModes.empty());
    EXPECT_FALSE (readCabParameters ({}).hornPresent);

    {
        SCOPED_TRACE ("alignment words");
        const struct
        {
            const char* word;
            bool ported, open, half;
        } cases[] {
            { "ported", true, false, false },
            { "open", false, true, false },
            { "half", false, true, true },
            { "sealed", false, false, false },
            { "Ported", false, false, false },
            { " open", false, false, false },
            { "", false, false, false },
        };
        for (const auto& c : cases)
        {
            const auto cab = readCabParameters ({ { "alignment", c.word } });
            EXPECT_EQ (cab.ported, c.ported) << c.word;
            EXPECT_EQ (cab.openBack, c.open) << c.word;
            EXPECT_EQ (cab.halfBack, c.half) << c.word;
        }
    }
    {
        SCOPED_TRACE ("horn");
        EXPECT_FALSE (readCabParameters ({ { "horn", "absent" }, { "horn_xy", "0.1/0.2" } }).hornPresent);
        EXPECT_EQ (readCabParameters ({ { "horn", "absent" }, { "horn_xy", "0.1/0.2" } }).hornX, 0.0);
        EXPECT_FALSE (readCabParameters ({ { "horn", "present" } }).hornPresent);
        EXPECT_FALSE (readCabParameters ({ { "horn_xy", "0.1" } }).hornPresent);
        const auto horn = readCabParameters ({ { "horn_xy", "0.1/0.25, 0.3/0.4" }, { "horn_crossover_hz", "3500" } });
        EXPECT_TRUE (horn.hornPresent);
        EXPECT_EQ (horn.hornX, 0.1);
        EXPECT_EQ (horn.hornY, 0.25);
        EXPECT_EQ (horn.hornCrossoverHz, 3500.0);
        EXPECT_EQ (readCabParameters ({ { "horn", "absent" }, { "horn_crossover_hz", "3500" } }).hornCrossoverHz, 3500.0);
    }
    {
        SCOPED_TRACE ("horn level");
        const auto empty = readCabParameters ({ { "horn_at_mic_db", "" } });
        EXPECT_EQ (empty.hornLevelDb, -10.0);
        EXPECT_TRUE (empty.hornLevelGiven);
        EXPECT_EQ (readCabParameters ({ { "horn_at_mic_db", "-7.5" }, { "horn_attenuator_db", "-20" } }).hornLevelDb, -7.5);
        EXPECT_EQ (readCabParameters ({}).hornLevelDb, 0.0);
        EXPECT_FALSE (readCabParameters ({}).hornLevelGiven);
        EXPECT_EQ (readCabParameters ({ { "horn_sensitivity_relative_one_woofer_db", "3.5" }, { "horn_attenuator_db", "-2" } }).hornLevelDb, 1.5);
    }
    {
        SCOPED_TRACE ("band lists");
        EXPECT_TRUE (readCabParameters ({ { "mic_presence_eq", "none" } }).micPresenceEq.empty());
        EXPECT_EQ (readCabParameters ({ { "mic_presence_eq", "10000/1/3" } }).micPresenceEq, (std::vector<Band> { { 10000, 1, 3 } }));
        EXPECT_EQ (readCabParameters ({ { "mic_presence_eq", "4500/0.8/3.5, 9000/2" } }).micPresenceEq, (std::vector<Band> { { 4500, 0.8, 3.5 } }));
        const auto eq = readCabParameters ({ { "body_eq", "300/0.8/-1.5" }, { "top_eq", "8000/2/1, 16000/1.2/-1" } });
        EXPECT_EQ (eq.bodyEq, (std::vector<Band> { { 300, 0.8, -1.5 }, { 8000, 2, 1 }, { 16000, 1.2, -1 } }));
        EXPECT_EQ (readCabParameters ({ { "cavity_modes", "none" }, { "cavity_modes_per_chamber", "280/5/0.1" } }).cavityModes,
                   (std::vector<Band> { { 280, 5, 0.1 } }));
        EXPECT_EQ (readCabParameters ({ { "cavity_modes", "1/2/3" }, { "cavity_modes_per_chamber", "280/5/0.1" } }).cavityModes,
                   (std::vector<Band> { { 1, 2, 3 } }));
        EXPECT_EQ (readCabParameters ({ { "driver_xy", "-0.145/0.145, 0.145" } }).driverXy, (std::vector<Xy> { { -0.145, 0.145 } }));
    }
    {
        SCOPED_TRACE ("box echo");
        const struct
        {
            const char* value;
            double gain;
            std::int32_t order;
        } cases[] {
            { "-0.35/400/2000", -0.35, 3 },
            { "-0.35/400/2000/1", -0.35, 1 },
            { "-0.35/400/2000/2.5", -0.35, 3 },
            { "-0.35/400/2000/7", -0.35, 7 },
            { "-0.35/400/2000/12", -0.35, 7 },
            { "-0.35/400", 0.0, 3 },
        };
        for (const auto& c : cases)
        {
            const auto cab = readCabParameters ({ { "box_echo", c.value } });
            EXPECT_EQ (cab.echoGain, c.gain) << c.value;
            EXPECT_EQ (cab.echoOrder, c.order) << c.value;
            EXPECT_EQ (cab.echoLowHz, c.gain == 0.0 ? 300.0 : 400.0) << c.value;
            EXPECT_EQ (cab.echoHighHz, c.gain == 0.0 ? 3000.0 : 2000.0) << c.value;
        }
    }
    {
        SCOPED_TRACE ("lists with defaults of their own");
        const auto baffle = readCabParameters ({ { "baffle", "0.5" } });
        EXPECT_EQ (baffle.baffleWidthM, 0.5);
        EXPECT_EQ (baffle.baffleHeightM, 0.6);
        EXPECT_EQ (baffle.baffleDepthM, 0.4);
        const auto ts = readCabParameters ({ { "ts", "85, 0.9" }, { "chamber", "" } });
        EXPECT_EQ (ts.tsFsHz, 85.0);
        EXPECT_EQ (ts.tsQts, 0.9);
        EXPECT_EQ (ts.tsVasLitres, 30.0);
        EXPECT_EQ (ts.chamberLitres, 60.0);
        const auto chamber = readCabParameters ({ { "chamber", "58, 2" } });
        EXPECT_EQ (chamber.chamberLitres, 58.0);
        EXPECT_EQ (chamber.chamberDrivers, 2.0);
        EXPECT_EQ (chamber.chamberCount, 1.0);

        const auto groups = readCabParameters ({ { "cap_top", "-20/8500/11000/0.7" },
                                                 { "top_tail", "-40/4000" },
                                                 { "box_tail", "-9/200/1500/20/-17" },
                                                 { "mic_off_axis", "10" },
                                                 { "woofer_lowpass_second", "6200/0.6" } });
        EXPECT_DOUBLE_EQ (groups.capTop.gain, 0.1);
        EXPECT_EQ (groups.capTop.fromHz, 8500.0);
        EXPECT_EQ (groups.capTop.q, 0.7);
        EXPECT_EQ (groups.tailTop, Cab::TailTop {}); // too short: unchanged
        EXPECT_DOUBLE_EQ (groups.boxTail.gain, std::pow (10.0, -9.0 / 20.0));
        EXPECT_DOUBLE_EQ (groups.boxTail.openGain, std::pow (10.0, -17.0 / 20.0));
        EXPECT_EQ (groups.boxTail.lowHz, 200.0);
        EXPECT_EQ (groups.boxTail.highHz, 1500.0);
        EXPECT_EQ (groups.boxTail.ms, 20.0);
        EXPECT_EQ (groups.offAxisDb, 4.0);
        EXPECT_EQ (groups.wooferLowpass2Hz, 6200.0);
        EXPECT_EQ (groups.wooferLowpass2Q, 0.6);
    }
    {
        SCOPED_TRACE ("fallbacks");
        EXPECT_EQ (readCabParameters ({ { "breakup_hz", "1500..6500" } }).coneDecoupleHz, 1500.0);
        EXPECT_EQ (readCabParameters ({ { "breakup_hz", "1500..6500" }, { "cone_decouple_hz", "6000" } }).coneDecoupleHz, 6000.0);
        EXPECT_EQ (readCabParameters ({ { "woofer_lowpass_hz", "4800" }, { "cone_floor_lowpass_hz", "0" } }).coneFloorLowpassHz, 4800.0);
        EXPECT_EQ (readCabParameters ({ { "woofer_lowpass_hz", "4800" }, { "cone_floor_lowpass_hz", "3000" } }).coneFloorLowpassHz, 3000.0);
        EXPECT_EQ (readCabParameters ({ { "room_absorption", "0.5" } }).roomAbsorptionHigh, 0.5);
        EXPECT_EQ (readCabParameters ({ { "room_absorption", "0.5" }, { "room_absorption_high", "0.7" } }).roomAbsorptionHigh, 0.7);

        const auto mic = readCabParameters ({ { "mic_distance_from_cap_plane_m", "0.03" }, { "mic_radial_offset_fraction", "0.8" }, { "mic_axis_tilt_deg", "35" } });
        EXPECT_EQ (mic.micDistanceM, 0.03);
        EXPECT_EQ (mic.recipeMicDistanceM, 0.03);
        EXPECT_EQ (mic.recipeMicOffset, 0.8);
        EXPECT_EQ (mic.recipeMicTiltDeg, 35.0);
        EXPECT_EQ (readCabParameters ({ { "mic_distance_m", "0.25" }, { "mic_distance_from_cap_plane_m", "0.03" } }).micDistanceM, 0.25);
        EXPECT_EQ (readCabParameters ({ { "mic_distance_m", "" } }).micDistanceM, 0.05);

        const auto rear = readCabParameters ({ { "port_face", "rear" }, { "equivalent_port_area_cm2", "200" } });
        EXPECT_TRUE (rear.portRear);
        EXPECT_DOUBLE_EQ (rear.portAreaCm2, 70.0);
        EXPECT_DOUBLE_EQ (readCabParameters ({ { "port_face", "rear" } }).portAreaCm2, 52.5);
        EXPECT_EQ (readCabParameters ({ { "equivalent_port_xy", "0/-0.15" } }).portY, -0.15);

        EXPECT_TRUE (readCabParameters ({ { "mic_pattern", "figure8" } }).figure8);
        EXPECT_TRUE (readCabParameters ({ { "open_back_full_below_step", "0.5" } }).openBackFullBelowStep);
        EXPECT_FALSE (readCabParameters ({ { "open_back_full_below_step", "0" } }).openBackFullBelowStep);
        EXPECT_EQ (readCabParameters ({ { "fb_hz", "abc" } }).fbHz, 0.0);
        EXPECT_EQ (readCabParameters ({ { "fb_hz", "" } }).fbHz, 45.0);
        EXPECT_EQ (readCabParameters ({ { "fb_hz", "42.5" } }).fbHz, 42.5);
    }
}

std::vector<ConeMode> onlyDriversModes (const KeyValues& recipe)
{
    auto withDriver = recipe;
    withDriver["driver_xy"] = "0/0";
    withDriver["driver_mode_frequency_spread_percent"] = "0";
    withDriver["driver_mode_residue_spread_db"] = "0";
    return readCabParameters (withDriver).driverModes.at (0);
}

void expectModes (const std::vector<ConeMode>& actual, const std::vector<ConeMode>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE ("mode " + std::to_string (i));
        EXPECT_NEAR (actual[i].freqHz, expected[i].freqHz, 1e-12 * expected[i].freqHz);
        EXPECT_NEAR (actual[i].q, expected[i].q, 1e-12 * expected[i].q);
        EXPECT_NEAR (actual[i].residue, expected[i].residue, 1e-12);
        EXPECT_EQ (actual[i].radialOrder, expected[i].radialOrder);
        EXPECT_EQ (actual[i].azimuthalOrder, expected[i].azimuthalOrder);
        EXPECT_NEAR (actual[i].azimuth, expected[i].azimuth, 1e-12);
        EXPECT_NEAR (actual[i].phase, expected[i].phase, 1e-12);
        EXPECT_EQ (actual[i].asymmetry, expected[i].asymmetry);
    }
}
} // namespace

TEST (CabParameters, readsEveryKeyFormWithItsDefault)
{
    checkTheReaderTable();
}

TEST (CabParameters, readsTheSameUnderACommaDecimalLocale)
{
    CommaDecimalLocale locale;
    if (! locale.active)
        GTEST_SKIP() << "no comma-decimal locale is installed or can be compiled";
    ASSERT_EQ (std::strtod ("0.5", nullptr), 0.0); // the C library reads it differently now
    checkTheReaderTable();
}

TEST (CabParameters, theModeGeneratorIsTheStandardMersenneTwister)
{
    // The first outputs of MT19937 seeded the standard way, worked out from its definition.
    const struct
    {
        std::uint32_t seed;
        std::uint32_t outputs[5];
    } cases[] {
        { 1, { 1791095845u, 4282876139u, 3093770124u, 4005303368u, 491263u } },
        { 41051, { 3561651502u, 2500277035u, 792102801u, 67445364u, 1243296536u } },
    };
    for (const auto& c : cases)
    {
        std::mt19937 generator (c.seed);
        for (auto output : c.outputs)
            EXPECT_EQ (generator(), output) << c.seed;
    }
}

TEST (CabParameters, drawsTheModesOfThePlainLevelBranchInTheirOrder)
{
    // Worked out by hand from the generator's outputs: every draw of every mode, then the drivers'
    // spreads mode by mode and their gains.
    const KeyValues recipe {
        { "seed", "41051" },
        { "driver_xy", "-0.1/0, 0.1/0" },
        { "mode_count", "2" },
        { "breakup_hz", "1000..2000" },
        { "mode_spacing_jitter_fraction", "0.5" },
        { "mode_Q", "2..8" },
        { "mode_residue_abs", "0.1..0.3" },
        { "mode_gain", "2" },
        { "driver_mode_frequency_spread_percent", "-1..1" },
        { "driver_mode_residue_spread_db", "-1..1" },
        { "driver_sensitivity_spread_db", "-0.5..0.5" },
    };
    const auto cab = readCabParameters (recipe);
    ASSERT_EQ (cab.driverModes.size(), 2u);
    expectModes (cab.driverModes[0], {
                                         { 1065.381635622701, 2.044016291529897, -0.4720292156081216, 0, 3, 3.3178903641806503, 2.241208406087794, 0.0 },
                                         { 1559.7271672546626, 6.550153099811498, -0.41939080734454803, 5, 0, 2.224911470251161, 0.5662641334477626, 0.0 },
                                     });
    expectModes (cab.driverModes[1], {
                                         { 1051.470361296987, 2.044016291529897, -0.4986603708159749, 0, 3, 3.3178903641806503, 2.241208406087794, 0.0 },
                                         { 1582.6884609145004, 6.550153099811498, -0.39826986410102627, 5, 0, 2.224911470251161, 0.5662641334477626, 0.0 },
                                     });
    ASSERT_EQ (cab.driverGains.size(), 2u);
    EXPECT_NEAR (cab.driverGains[0], 0.9812627919991295, 1e-14);
    EXPECT_NEAR (cab.driverGains[1], 0.952579891721075, 1e-14);
}

TEST (CabParameters, drawsTheModesOfTheLevelBranchWithItsConditionalDraws)
{
    // Seed 2 takes every conditional path in four modes: a positive level kept and one negated
    // (the extra draw), a negative level of the later range (no extra draw), axisymmetric modes
    // and modes whose azimuthal order takes one more draw.
    const KeyValues recipe {
        { "seed", "2" },
        { "mode_count", "4" },
        { "breakup_hz", "1000..8000" },
        { "mode_spacing_jitter_fraction", "0.3" },
        { "mode_level_rel_piston_db_first3", "4..8" },
        { "mode_level_rel_piston_db_rest", "-6..-2" },
        { "mode_axisymmetric_share", "0.5" },
        { "mode_asymmetry_eps", "0.2" },
        { "driver_sensitivity_spread_db", "0" },
    };
    const std::vector<ConeMode> expected {
        { 877.2434944784338, 8.347937720767735, 0.9816875593885512, 2, 3, 4.391083781535698, 0.37683574782586116, -0.2 },
        { 2073.514573959734, 6.615022054899392, -0.8095632345729802, 2, 0, 6.092380097230371, 0.9331106977526741, -0.2 },
        { 4110.913678390858, 3.827925951202414, 1.2835890329748736, 1, 3, 2.9447629672298503, 2.0554378316472905, -0.2 },
        { 6912.170805991325, 7.651783096340353, -0.41015884040711315, 6, 0, 1.625668459577701, 2.542099131276712, -0.2 },
    };
    expectModes (onlyDriversModes (recipe), expected);

    // The branch is chosen by the key's presence alone, and a fractional seed seeds like its
    // integer part.
    auto emptyLevel = recipe;
    emptyLevel["mode_level_rel_piston_db_first3"] = "";
    const auto levelled = onlyDriversModes (emptyLevel);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ (levelled[i].residue, 0.0) << i; // level 0 dB: no breakup above the piston
    auto fractional = recipe;
    fractional["seed"] = "2.9";
    EXPECT_EQ (onlyDriversModes (fractional), onlyDriversModes (recipe));
}

TEST (CabParameters, modeCountsRangesAndSeedsFollowTheirEdgeRules)
{
    const auto single = onlyDriversModes ({ { "breakup_hz", "3000" }, { "mode_count", "5" } });
    ASSERT_EQ (single.size(), 5u);
    for (const auto& mode : single)
        EXPECT_EQ (mode.freqHz, 3000.0);

    // One mode: the step is the whole range, so the mode sits within a jitter step of its low end.
    const auto one = onlyDriversModes ({ { "breakup_hz", "1000..4000" }, { "mode_count", "1.9" }, { "mode_spacing_jitter_fraction", "0.2" } });
    ASSERT_EQ (one.size(), 1u);
    EXPECT_GE (one[0].freqHz, 1000.0 * std::pow (4.0, -0.2));
    EXPECT_LE (one[0].freqHz, 1000.0 * std::pow (4.0, 0.2));

    // "mode_q" is another key: the Q range stays 3..9.
    EXPECT_EQ (onlyDriversModes ({ { "mode_q", "30..90" } }), onlyDriversModes ({}));
    for (const auto& mode : onlyDriversModes ({ { "mode_q", "30..90" } }))
    {
        EXPECT_GE (mode.q, 3.0);
        EXPECT_LE (mode.q, 9.0);
    }
    EXPECT_EQ (onlyDriversModes ({}).size(), 16u);

    // No modes, but every driver still gets its gain.
    for (const char* count : { "0", "-3", "abc" })
    {
        const auto cab = readCabParameters ({ { "mode_count", count }, { "driver_xy", "0/0, 1/1" } });
        EXPECT_EQ (cab.driverModes, (std::vector<std::vector<ConeMode>> { {}, {} })) << count;
        EXPECT_EQ (cab.driverGains.size(), 2u) << count;
    }

    // Seeds wrap modulo 2^32 however large, and equal maps give equal records every time.
    EXPECT_EQ (onlyDriversModes ({ { "seed", "4294967297" } }), onlyDriversModes ({ { "seed", "1" } }));
    EXPECT_EQ (onlyDriversModes ({ { "seed", "-1" } }), onlyDriversModes ({ { "seed", "4294967295" } }));
    EXPECT_EQ (onlyDriversModes ({ { "seed", "" } }), onlyDriversModes ({ { "seed", "1" } }));
    EXPECT_EQ (onlyDriversModes ({ { "seed", "1e300" } }).size(), 16u);
    EXPECT_EQ (onlyDriversModes ({ { "seed", "1e999" } }), onlyDriversModes ({ { "seed", "0" } }));
    EXPECT_EQ (readCabParameters ({ { "driver_xy", "0/0, 1/1, 2/2" }, { "seed", "7" } }),
               readCabParameters ({ { "driver_xy", "0/0, 1/1, 2/2" }, { "seed", "7" } }));
}
