#include "cabir/synth/CabParameters.h"
#include "cabir/synth/RecipeTables.h"
#include "cabir/Vocabulary.h"

#include "BinaryData.h"
#include "GuitarCabData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using cabir::synth::KeyValues;
using cabir::synth::layOver;
using cabir::synth::makeCab;
using cabir::synth::makePair;
using cabir::synth::Pair;
using cabir::synth::parseTable;
using cabir::synth::readCabParameters;
using cabir::synth::recipeTableFor;
using cabir::synth::recipeTables;
using cabir::synth::RecipeTables;
using cabir::synth::resolveInherit;
using cabir::synth::Section;
using cabir::synth::stackSections;

namespace
{
std::string bassText()
{
    int size = 0;
    const char* data = BinaryData::getNamedResource ("cabinets_txt", size);
    return data == nullptr ? std::string() : std::string (data, static_cast<std::size_t> (size));
}

std::string guitarText()
{
    int size = 0;
    const char* data = GuitarCabData::getNamedResource ("guitarcabinets_txt", size);
    return data == nullptr ? std::string() : std::string (data, static_cast<std::size_t> (size));
}

// The text with its option sections kept as plain sections ("as option ..."), to see them as written.
cabir::synth::Table withOptionsAsSections (std::string text)
{
    for (auto at = text.find ("[option "); at != std::string::npos; at = text.find ("[option ", at + 4))
        text.insert (at + 1, "as ");
    return parseTable (text, {});
}

std::vector<std::string> sectionNames (const cabir::synth::Table& table)
{
    std::vector<std::string> names;
    for (const auto& section : table)
        names.push_back (section.name);
    return names;
}

const KeyValues& only (const cabir::synth::Table& table, const std::string& name)
{
    static const KeyValues none;
    const auto count = std::count_if (table.begin(), table.end(), [&] (const Section& s) { return s.name == name; });
    EXPECT_EQ (count, 1) << name;
    for (const auto& section : table)
        if (section.name == name)
            return section.values;
    return none;
}

void expectRows (const cabir::synth::Table& table, const std::string& name, const KeyValues& rows)
{
    SCOPED_TRACE (name);
    const auto& values = only (table, name);
    for (const auto& [key, value] : rows)
    {
        const auto found = values.find (key);
        ASSERT_NE (found, values.end()) << key;
        EXPECT_EQ (found->second, value) << key;
    }
}

struct BoxSections
{
    const char* box;
    std::vector<const char*> positions;
};

const std::vector<BoxSections> bassBoxes {
    { "1x12-round", { "edge", "offaxis" } },
    { "1x15-round", { "edge", "distance" } },
    { "2x10-round", { "edge", "offaxis" } },
    { "2x12-round", { "edge", "offaxis" } },
    { "4x10-round", { "edge", "offaxis" } },
    { "1x15-classic", { "edge", "distance" } },
    { "2x10-classic-tall", { "edge", "offaxis" } },
    { "2x10-classic", { "edge", "offaxis" } },
    { "4x10-classic", { "edge", "offaxis" } },
    { "4x10-classic-tall", { "edge", "distance" } },
    { "6x10-classic", { "edge", "offaxis" } },
    { "8x10-classic", { "edge", "distance" } },
    { "8x8-round", { "edge", "offaxis" } },
    { "1x15-plain", { "edge", "distance" } },
    { "2x10-plain", { "edge", "offaxis" } },
    { "4x10-plain", { "edge", "offaxis" } },
    { "8x10-plain", { "edge", "distance" } },
    { "4x10-neo", { "edge", "offaxis" } },
    { "2x10-neo", { "edge", "offaxis" } },
    { "1x15-neo", { "edge", "distance" } },
    { "4x6-neo", { "edge", "offaxis" } },
    { "2x12-neo", { "edge", "offaxis" } },
    { "1x12-light", { "edge", "offaxis" } },
    { "1x15-light", { "edge", "distance" } },
    { "2x10-light", { "edge", "offaxis" } },
    { "2x12-light", { "edge", "offaxis" } },
    { "4x10-light", { "edge", "offaxis" } },
    { "2x15-light", { "edge", "distance" } },
};

const std::vector<std::string> hornOffBoxes { "1x12-round", "1x15-round", "2x10-round", "2x12-round", "4x10-round", "8x8-round",
                                              "1x15-classic", "2x10-classic", "4x10-classic", "4x10-classic-tall", "6x10-classic", "8x10-classic" };

const std::vector<std::string> guitarBoxes { "4x12-closed", "2x12-vertical", "2x12-open", "1x12-open", "4x10-open", "2x10-open", "1x10-open" };

const std::vector<std::string> tones { "mid", "bright", "dark", "snap", "scoop", "flat" };

KeyValues micRows (const char* strength, const char* corner, const char* highpass, const char* presence, const char* top)
{
    return { { "proximity_strength", strength }, { "proximity_corner_hz", corner }, { "mic_highpass_hz", highpass }, { "mic_presence_eq", presence }, { "mic_top_corner_hz", top } };
}

KeyValues positionRows (const char* distance, const char* offset, const char* tilt)
{
    return { { "mic_distance_m", distance }, { "mic_radial_offset_fraction", offset }, { "mic_axis_tilt_deg", tilt } };
}
} // namespace

TEST (RecipeTables, bothTextsAreEmbeddedAndBuiltOnceForEveryThread)
{
    std::vector<const RecipeTables*> seen (4, nullptr);
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back ([&slot] { slot = &recipeTables(); });
    for (auto& thread : threads)
        thread.join();
    for (const auto* tables : seen)
        EXPECT_EQ (tables, &recipeTables());

    EXPECT_EQ (recipeTables().bass, parseTable (bassText(), {}));
    EXPECT_EQ (recipeTables().guitar, parseTable (guitarText(), {}));
    EXPECT_EQ (recipeTables().bass.size(), 108u);
    EXPECT_EQ (recipeTables().guitar.size(), 51u); // the eight options are laid into their targets
}

TEST (RecipeTables, theBassTextHoldsEveryBoxWithItsPositionAndHornOffSections)
{
    const auto& table = recipeTables().bass;
    std::vector<std::string> expected { "defaults", "mic-md421", "mic-re20", "mic-sm57", "mic-d112", "mic-u87", "mic-u47", "mic-ribbon",
                                        "pos-cap", "pos-edge", "pos-offaxis", "pos-distance" };
    for (const auto& box : bassBoxes)
    {
        expected.push_back (std::string (box.box) + " cap");
        for (const auto* position : box.positions)
            expected.push_back (std::string (box.box) + " " + position);
        if (std::find (hornOffBoxes.begin(), hornOffBoxes.end(), box.box) != hornOffBoxes.end())
            expected.push_back (std::string (box.box) + " cap horn-off");
    }
    auto names = sectionNames (table);
    EXPECT_EQ (names, expected);

    for (const auto& box : bassBoxes)
    {
        const std::string cap = std::string (box.box) + " cap";
        EXPECT_EQ (only (table, cap).at ("inherit").rfind ("defaults, mic-", 0), 0u) << cap;
        EXPECT_NE (only (table, cap).at ("inherit").find (", pos-cap"), std::string::npos) << cap;
        expectRows (table, std::string (box.box) + " edge", { { "inherit", cap + ", pos-edge" } });
        const std::string second = box.positions[1];
        const auto inherit = only (table, std::string (box.box) + " " + second).at ("inherit");
        EXPECT_EQ (inherit.rfind (cap + ", ", 0), 0u) << inherit;
        EXPECT_EQ (inherit.substr (inherit.size() - second.size() - 4), "pos-" + second) << inherit;
    }
    for (const auto& box : hornOffBoxes)
    {
        EXPECT_EQ (only (table, box + " cap horn-off"), (KeyValues { { "inherit", box + " cap" }, { "horn", "absent" } }));
        EXPECT_TRUE (readCabParameters (resolveInherit (table, box + " cap", 0)).hornPresent) << box;
        EXPECT_FALSE (readCabParameters (resolveInherit (table, box + " cap horn-off", 0)).hornPresent) << box;
    }
}

TEST (RecipeTables, theBassTextCarriesTheGivenRowsAsWritten)
{
    const auto& table = recipeTables().bass;
    expectRows (table, "defaults",
                { { "floor_gap_m", "0" }, { "floor_reflection", "0.9" }, { "length_ms", "100" }, { "tail_fade_ms", "15" }, { "cone_fixed_mass_fraction", "0.4" }, { "coil_corner_hz", "1300" }, { "mode_count", "12" }, { "mode_spacing_jitter_fraction", "0.25" }, { "mode_Q", "4..12" }, { "mode_level_rel_piston_db_first3", "4..8" }, { "mode_level_rel_piston_db_rest", "-2..4" }, { "mode_axisymmetric_share", "0.5" }, { "mode_asymmetry_eps", "0.2" }, { "port_loss_Q", "7" }, { "diffraction_total_amplitude_db", "-24" }, { "diffraction_lowpass_hz", "4000" }, { "cone_depth_fraction_of_radius", "0.25" }, { "driver_sensitivity_spread_db", "-0.5..0.5" }, { "driver_mode_frequency_spread_percent", "-1.5..1.5" }, { "driver_mode_residue_spread_db", "-1..1" } });
    EXPECT_EQ (only (table, "defaults").size(), 20u);

    EXPECT_EQ (only (table, "mic-md421"), micRows ("1.0", "80", "80", "4500/0.8/3.5", "14000"));
    EXPECT_EQ (only (table, "mic-re20"), micRows ("0.15", "0", "40", "5000/0.8/2", "13000"));
    EXPECT_EQ (only (table, "mic-sm57"), micRows ("1.0", "80", "90", "5500/0.8/5", "13000"));
    EXPECT_EQ (only (table, "mic-d112"), micRows ("0.7", "0", "30", "80/1/3, 450/0.8/-5, 4000/0.9/5", "14000"));
    EXPECT_EQ (only (table, "mic-u87"), micRows ("1.2", "0", "30", "10000/1/3", "20000"));
    EXPECT_EQ (only (table, "mic-u47"), micRows ("1.3", "0", "25", "200/0.7/1.5, 7000/1/1", "15000"));
    auto ribbon = micRows ("1.4", "100", "25", "none", "9000");
    ribbon["mic_pattern"] = "figure8";
    EXPECT_EQ (only (table, "mic-ribbon"), ribbon);

    EXPECT_EQ (only (table, "pos-cap"), positionRows ("0.05", "0", "0"));
    EXPECT_EQ (only (table, "pos-edge"), positionRows ("0.04", "0.8", "0"));
    EXPECT_EQ (only (table, "pos-offaxis"), positionRows ("0.05", "0.5", "35"));
    EXPECT_EQ (only (table, "pos-distance"), positionRows ("0.25", "0", "0"));

    EXPECT_EQ (only (table, "4x10-classic cap"),
               (KeyValues { { "inherit", "defaults, mic-md421, pos-cap" }, { "seed", "41051" }, { "alignment", "sealed" }, { "ts", "52, 0.62, 24" }, { "chamber", "110, 4, 1" }, { "baffle", "0.61, 0.66, 0.41" }, { "driver_xy", "-0.145/0.145, 0.145/0.145, -0.145/-0.145, 0.145/-0.145" }, { "effective_radius_m", "0.105" }, { "horn_xy", "0/0" }, { "horn_crossover_hz", "4000" }, { "horn_at_mic_db", "-10" }, { "coil_corner_hz", "1300" }, { "breakup_hz", "1500..6500" }, { "woofer_lowpass_hz", "4800" }, { "body_eq", "300/0.8/-1.5, 800/1/2.5, 1200/1.2/1" }, { "cavity_modes", "280/5/0.10, 330/5/-0.08, 420/4/0.08, 680/5/-0.06" }, { "panel_modes", "165/3/0.04" } }));
    EXPECT_EQ (only (table, "4x10-classic edge"), (KeyValues { { "inherit", "4x10-classic cap, pos-edge" } }));
    EXPECT_EQ (only (table, "4x10-classic offaxis"), (KeyValues { { "inherit", "4x10-classic cap, mic-sm57, pos-offaxis" } }));

    expectRows (table, "2x10-classic cap", { { "alignment", "ported" }, { "fb_hz", "45" }, { "port_face", "rear" }, { "equivalent_port_xy", "0/-0.15" } });
    expectRows (table, "8x10-classic cap", { { "chamber", "58, 2, 4" } });
    expectRows (table, "8x10-plain cap", { { "chamber", "115, 4, 2" } });
    for (const char* box : { "8x10-classic cap", "8x10-plain cap" })
    {
        EXPECT_EQ (only (table, box).count ("cavity_modes"), 0u) << box;
        EXPECT_EQ (only (table, box).count ("cavity_modes_per_chamber"), 1u) << box;
        EXPECT_FALSE (readCabParameters (resolveInherit (table, box, 0)).cavityModes.empty()) << box;
    }
}

TEST (RecipeTables, theGuitarTextHoldsItsBoxesSpeakersAndOptionsInOrder)
{
    const auto written = withOptionsAsSections (guitarText());
    std::vector<std::string> expected { "defaults", "mic-sm57", "mic-e906", "mic-md421", "mic-re20", "mic-u87", "mic-ribbon",
                                        "pos-cap", "pos-edge", "pos-offaxis", "pos-distance" };
    for (const auto& tone : tones)
    {
        expected.push_back ("speaker-" + tone);
        expected.push_back ("speaker-" + tone + "-paper");
    }
    for (const auto& box : guitarBoxes)
        for (const char* suffix : { " cap", " edge", " offaxis", " distance" })
            expected.push_back (box + suffix);
    const std::vector<std::pair<std::string, KeyValues>> options {
        { "as option speakers: speaker-dark", { { "label", "SPEAKERS" }, { "top_eq", "6300/2/2, 8000/2/2.5, 10000/2/1, 16000/1.2/-5" } } },
        { "as option speakers: speaker-flat", { { "top_eq", "6300/2/1.5, 8000/2/2.5, 16000/1.2/-4" } } },
        { "as option speakers: speaker-mid", { { "top_eq", "8000/2/1, 16000/1.2/-1" } } },
        { "as option speakers: speaker-bright", { { "top_eq", "8000/2/-1, 13000/1.2/2" } } },
        { "as option speakers: speaker-scoop", { { "top_eq", "8000/2/-1.5, 16000/1.2/-1" } } },
        { "as option speakers: speaker-snap", { { "top_eq", "8000/2/-2.5, 13000/1.2/1.5" } } },
        { "as option ribbon: mic-ribbon", { { "label", "RIBBON" }, { "proximity_strength", "1.0" }, { "mic_presence_eq", "12000/1.6/-10.5, 16500/2.5/5.5" } } },
        { "as option air: 4x12-closed cap", { { "label", "4X12 AIR" }, { "cap_top", "-22/6500/11000/0.7" } } },
    };
    for (const auto& option : options)
        expected.push_back (option.first);
    EXPECT_EQ (sectionNames (written), expected);
    for (const auto& [name, rows] : options)
        EXPECT_EQ (only (written, name), rows) << name;

    for (const auto& box : guitarBoxes)
    {
        EXPECT_EQ (only (written, box + " edge"), (KeyValues { { "inherit", box + " cap, pos-edge" } }));
        EXPECT_EQ (only (written, box + " offaxis"), (KeyValues { { "inherit", box + " cap, mic-sm57, pos-offaxis" } }));
        EXPECT_EQ (only (written, box + " distance"), (KeyValues { { "inherit", box + " cap, mic-u87, pos-distance" } }));
        EXPECT_FALSE (readCabParameters (resolveInherit (written, box + " cap", 0)).hornPresent) << box;
    }
    for (const auto& tone : tones)
    {
        expectRows (written, "speaker-" + tone, { { "speaker_name", tone } });
        expectRows (written, "speaker-" + tone + "-paper", { { "inherit", "speaker-" + tone } });
    }
}

TEST (RecipeTables, theGuitarTextCarriesTheGivenRowsAsWritten)
{
    const auto written = withOptionsAsSections (guitarText());
    const KeyValues defaults {
        { "floor_gap_m", "0" },
        { "floor_reflection", "0.9" },
        { "length_ms", "100" },
        { "tail_fade_ms", "15" },
        { "cone_fixed_mass_fraction", "0.4" },
        { "mode_spacing_jitter_fraction", "0.3" },
        { "mode_axisymmetric_share", "0.8" },
        { "mode_asymmetry_eps", "0.2" },
        { "diffraction_total_amplitude_db", "-24" },
        { "diffraction_lowpass_hz", "4000" },
        { "cone_depth_fraction_of_radius", "0.3" },
        { "driver_sensitivity_spread_db", "-0.5..0.5" },
        { "driver_mode_frequency_spread_percent", "-2..2" },
        { "driver_mode_residue_spread_db", "-1.5..1.5" },
        { "box_q_factor", "0.65" },
        { "box_echo", "-0.35/400/2000/1" },
        { "box_tail", "-9/200/1500/20/-17" },
        { "top_tail", "-27/4000/12" },
        { "cap_top", "-22/8500/11000/0.7" },
        { "mic_off_axis", "10/12000" },
        { "open_back_lowpass_hz", "400" },
        { "open_back_loss", "2.0" },
        { "open_back_full_below_step", "0" },
        { "back_wall_m", "0.4" },
        { "back_wall_reflection", "0.8" },
        { "open_back_cavity_share", "0.4" },
        { "pit_red_db", "7" },
        { "comb_top_red_db", "6" },
    };
    EXPECT_EQ (only (written, "defaults"), defaults);

    EXPECT_EQ (only (written, "mic-sm57"), micRows ("0.6", "80", "90", "5500/0.8/5", "13000"));
    auto e906 = micRows ("0.1", "80", "70", "5000/1/5", "0");
    e906["mic_lowpass_hz"] = "9500";
    EXPECT_EQ (only (written, "mic-e906"), e906);
    EXPECT_EQ (only (written, "mic-md421"), micRows ("1.4", "80", "70", "4000/0.8/6, 15000/1.5/5", "18000"));
    EXPECT_EQ (only (written, "mic-re20"), micRows ("0.1", "0", "40", "5000/0.8/2", "13000"));
    EXPECT_EQ (only (written, "mic-u87"), micRows ("0.7", "0", "30", "10000/1/3", "20000"));
    auto ribbon = micRows ("0.85", "100", "25", "none", "9000");
    ribbon["mic_pattern"] = "figure8";
    EXPECT_EQ (only (written, "mic-ribbon"), ribbon);

    EXPECT_EQ (only (written, "pos-cap"), positionRows ("0.03", "0", "0"));
    EXPECT_EQ (only (written, "pos-edge"), positionRows ("0.03", "0.8", "0"));
    EXPECT_EQ (only (written, "pos-offaxis"), positionRows ("0.03", "0.5", "35"));
    EXPECT_EQ (only (written, "pos-distance"), positionRows ("0.25", "0", "0"));

    EXPECT_EQ (only (written, "4x12-closed cap"),
               (KeyValues { { "inherit", "defaults, speaker-mid, mic-sm57, pos-cap" }, { "seed", "41214" }, { "alignment", "sealed" }, { "chamber", "120, 4, 1" }, { "baffle", "0.76, 0.76, 0.36" }, { "driver_xy", "-0.185/0.185, 0.185/0.185, -0.185/-0.185, 0.185/-0.185" }, { "effective_radius_m", "0.125" }, { "horn", "absent" }, { "cavity_modes", "225/5/0.24, 320/4/-0.16, 470/5/0.12, 900/8/0.08" }, { "panel_modes", "120/3/0.08" } }));
    expectRows (written, "2x12-vertical cap", { { "alignment", "half" } });
    for (const char* box : { "2x12-open cap", "1x12-open cap", "4x10-open cap", "2x10-open cap", "1x10-open cap" })
        expectRows (written, box, { { "alignment", "open" } });

    EXPECT_EQ (only (written, "speaker-mid"),
               (KeyValues { { "speaker_name", "mid" }, { "ts", "85, 0.9, 60" }, { "coil_corner_hz", "2500" }, { "breakup_hz", "1300..7000" }, { "mode_count", "28" }, { "mode_Q", "30..90" }, { "mode_level_rel_piston_db_first3", "5..9" }, { "mode_level_rel_piston_db_rest", "-8..6" }, { "cone_decouple_hz", "6000" }, { "woofer_lowpass_hz", "5800" }, { "woofer_envelope_Q", "2.2" }, { "woofer_lowpass_second", "6200/0.6" }, { "body_eq", "1150/8/-9, 2200/1.2/1, 4000/0.9/8, 3500/0.7/3" } }));
    EXPECT_EQ (only (written, "speaker-mid-paper"),
               (KeyValues { { "inherit", "speaker-mid" }, { "cone_decouple_hz", "1300" }, { "body_eq", "1150/8/-9, 2200/1.2/2, 4000/0.9/5, 3500/0.7/3" }, { "cone_decouple_floor", "0.8" }, { "cone_floor_jitter_ms", "0.3" } }));
}

TEST (RecipeTables, theAirOptionReachesTheBigClosedBoxAndEverySectionBelowIt)
{
    const auto& table = recipeTables().guitar;
    const auto airOff = parseTable (guitarText(), { "air" });
    for (const char* section : { "4x12-closed cap", "4x12-closed edge", "4x12-closed offaxis", "4x12-closed distance" })
    {
        EXPECT_EQ (resolveInherit (table, section, 0).at ("cap_top"), "-22/6500/11000/0.7") << section;
        EXPECT_EQ (resolveInherit (airOff, section, 0).at ("cap_top"), "-22/8500/11000/0.7") << section;
    }

    const auto ribbon = resolveInherit (table, "mic-ribbon", 0);
    EXPECT_EQ (ribbon.at ("proximity_strength"), "1.0");
    EXPECT_EQ (ribbon.count ("label"), 0u);
    for (const auto& section : table)
        EXPECT_EQ (section.values.count ("label"), 0u) << section.name;
}

TEST (RecipeTables, thePairsSpeakerConeAndMicrophoneStackOverTheBox)
{
    Pair e906;
    e906.model = "e906";
    const auto bass = stackSections (recipeTables().bass, "4x10-classic", e906);
    EXPECT_EQ (bass, resolveInherit (recipeTables().bass, "4x10-classic cap", 0)); // no such microphone in the bass text
    EXPECT_EQ (bass.at ("mic_presence_eq"), "4500/0.8/3.5");

    Pair paper;
    paper.cone = "paper";
    const auto& guitar = recipeTables().guitar;
    const auto mid = stackSections (guitar, "4x12-closed", paper);
    EXPECT_EQ (mid.at ("cone_decouple_hz"), "1300");
    EXPECT_EQ (mid.at ("cone_decouple_floor"), "0.8");
    EXPECT_EQ (mid.at ("inherit"), "speaker-mid");

    Pair dark;
    dark.speaker = "dark";
    dark.cone = "paper";
    dark.model = "u87";
    const auto darkPaper = stackSections (guitar, "4x12-closed", dark);
    auto expected = resolveInherit (guitar, "4x12-closed cap", 0);
    layOver (expected, resolveInherit (guitar, "speaker-dark", 0));
    layOver (expected, resolveInherit (guitar, "speaker-dark-paper", 0));
    layOver (expected, resolveInherit (guitar, "mic-u87", 0));
    EXPECT_EQ (darkPaper, expected);
    EXPECT_EQ (darkPaper.at ("speaker_name"), "dark");

    Pair nothing;
    nothing.room = "hall";
    nothing.speaker = "none such";
    EXPECT_EQ (stackSections (guitar, "4x12-closed", nothing), resolveInherit (guitar, "4x12-closed cap", 0));
    EXPECT_TRUE (stackSections (recipeTables().bass, "no such box", {}).empty());
}

TEST (RecipeTables, aClosedGuitarBoxMadePortedGetsAPortAtTheBottomTunedWithinItsLimits)
{
    Pair pair;
    pair.back = 1;
    pair.model = "sm57";
    const auto cab = makeCab (recipeTables().guitar, "4x12-closed", pair);
    EXPECT_TRUE (cab.ported);
    EXPECT_FALSE (cab.openBack);
    EXPECT_FALSE (cab.portRear);
    EXPECT_EQ (cab.portX, 0.0);
    EXPECT_DOUBLE_EQ (cab.portY, -0.335);
    EXPECT_EQ (cab.tsFsHz, 85.0);
    EXPECT_EQ (cab.fbHz, 55.0);

    pair.wall = true;
    EXPECT_EQ (makeCab (recipeTables().guitar, "4x12-closed", pair).backWallM, 0.4);
    pair.wall = false;
    EXPECT_EQ (makeCab (recipeTables().guitar, "4x12-closed", pair).backWallM, 0.0);
}

TEST (RecipeTables, everyCapSectionBuildsTheBoxOfItsVocabulary)
{
    using kestruneamp::device::Cabinets::Vocabulary;
    const struct
    {
        const Vocabulary& vocabulary;
        const cabir::synth::Table& table;
    } kinds[] {
        { kestruneamp::device::Cabinets::bassVocabulary(), recipeTables().bass },
        { kestruneamp::device::Cabinets::guitarVocabulary(), recipeTables().guitar },
    };
    for (const auto& kind : kinds)
    {
        std::size_t caps = 0;
        for (const auto& section : kind.table)
            caps += section.name.size() > 4 && section.name.substr (section.name.size() - 4) == " cap" ? 1 : 0;
        EXPECT_EQ (caps, kind.vocabulary.boxes.size());

        for (const auto& box : kind.vocabulary.boxes)
        {
            SCOPED_TRACE (box.id);
            const auto recipe = resolveInherit (kind.table, box.id + " cap", 0);
            const auto cab = readCabParameters (recipe);
            ASSERT_EQ (cab.driverXy.size(), box.drivers.size());
            for (std::size_t i = 0; i < box.drivers.size(); ++i)
            {
                EXPECT_FLOAT_EQ (static_cast<float> (cab.driverXy[i].x), box.drivers[i].x) << i;
                EXPECT_FLOAT_EQ (static_cast<float> (cab.driverXy[i].y), box.drivers[i].y) << i;
            }
            EXPECT_FLOAT_EQ (static_cast<float> (cab.effectiveRadiusM), box.driverRadius);
            EXPECT_FLOAT_EQ (static_cast<float> (cab.baffleWidthM), box.width);
            EXPECT_FLOAT_EQ (static_cast<float> (cab.baffleHeightM), box.height);

            EXPECT_EQ (cab.hornPresent, box.hasHorn);
            if (box.hasHorn)
            {
                EXPECT_FLOAT_EQ (static_cast<float> (cab.hornX), box.horn.x);
                EXPECT_FLOAT_EQ (static_cast<float> (cab.hornY), box.horn.y);
            }

            const auto back = kind.vocabulary.ownBack (box);
            EXPECT_EQ (cab.ported, back == 1);
            EXPECT_EQ (cab.openBack, back == 2 || back == 3);
            EXPECT_EQ (cab.halfBack, back == 3);
            EXPECT_EQ (recipe.at ("alignment"), back == 0 ? "sealed" : back == 1 ? "ported"
                                                                   : back == 2   ? "open"
                                                                                 : "half");
            if (box.hasPort && cab.ported)
            {
                EXPECT_FLOAT_EQ (static_cast<float> (cab.portX), box.port.x);
                EXPECT_FLOAT_EQ (static_cast<float> (cab.portY), box.port.y);
            }

            const auto& inherit = only (kind.table, box.id + " cap").at ("inherit");
            EXPECT_NE (inherit.find ("mic-" + box.defaultMic + ","), std::string::npos) << inherit;
            if (! box.defaultSpeaker.empty())
            {
                EXPECT_EQ (recipe.at ("speaker_name"), box.defaultSpeaker);
            }
        }
    }
}

TEST (RecipeTables, aDescriptionIsServedByTheTableOfItsBoxesVocabulary)
{
    cabir::State state;
    for (const auto* box : { "8x10-classic", "4x12-closed", "2x12-vertical", "4X12-closed", "no such box", "" })
    {
        state.box = box;
        const bool guitar = std::string (box) == "4x12-closed" || std::string (box) == "2x12-vertical";
        EXPECT_EQ (&recipeTableFor (state), guitar ? &recipeTables().guitar : &recipeTables().bass) << box;
    }
}

TEST (RecipeTables, aPairTakesOneMicrophoneAndTheDescriptionsCabinetChoices)
{
    cabir::State state;
    state.box = "4x12-closed";
    state.back = 3;
    state.speaker = "dark";
    state.wall = true;
    state.cone = "paper";
    state.room = "hall";
    state.horn = false;
    state.horn_db = -4.5;
    state.micA = { true, "e906", 0.25, -0.5, 0.08, 30.0 };
    state.micB = { false, "ribbon", 1.5, 0.75, 0.3, -15.0 };

    const auto a = makePair (state, state.micA);
    EXPECT_EQ (a, (Pair { 0.25, -0.5, 0.08, false, "e906", 30.0, -4.5, 3, "dark", true, "paper", "hall" }));
    const auto b = makePair (state, state.micB);
    EXPECT_EQ (b, (Pair { 1.5, 0.75, 0.3, false, "ribbon", -15.0, -4.5, 3, "dark", true, "paper", "hall" }));

    // The pair's choices reach the record.
    const auto cab = makeCab (recipeTableFor (state), state.box, a);
    EXPECT_TRUE (cab.halfBack);
    EXPECT_EQ (cab.micLowpassHz, 9500.0);
    EXPECT_EQ (cab.micDistanceM, 0.08);
    EXPECT_EQ (cab.coneDecoupleHz, 1100.0); // the dark speaker's paper cone
}
