#include "capture/RigReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

using namespace wendmark::rigplayer;

namespace
{
// The unit a "tone" and a "blend" array give, or nothing when the file is refused.
std::optional<RigUnit> unitWith (const std::string& tone, const std::string& blend = "[]")
{
    const auto text = "{\"format\": \"kestrunerig\", \"chain\": [{\"kind\": \"nam\", \"tone\": " + tone + ", \"blend\": " + blend + "}]}";
    EXPECT_TRUE (nlohmann::json::accept (text)) << "not JSON: " << text; // a refusal must come from the rules
    bool ok = false;
    auto rig = parseRig (text, ok);
    if (! ok)
        return std::nullopt;
    return rig.chain.at (0);
}

std::string namesOf (const RigUnit& unit)
{
    std::string names;
    for (const auto& section : unit.tone)
        names += (names.empty() ? "" : ",") + section.name;
    return names;
}

const std::string measured = R"({"name": "Bass", "sweep": 10, "reference": "5", "grid": {"points": 3},
    "positions": [{"value": "0", "norm": 0, "db": [1, 2, 3]}, {"value": "5", "norm": 0.5, "db": [0, 0, 0]},
                  {"value": "10", "norm": 1, "db": [1, 2]}]})";

// A selector "Freq" and a section "Mid" whose band follows it; parts can be replaced.
std::string selectorPair (const std::string& freqExtra = R"("reference": "2")",
                          const std::string& freqPositions = R"({"value": "1", "hz": 250}, {"value": "2", "hz": 500})",
                          const std::string& bandExtra = R"("hz_by": "Freq")")
{
    return R"([{"name": "Freq", "placement": "pre", )" + freqExtra + R"(, "positions": [)" + freqPositions + R"(]},
        {"name": "Mid", "sweep": 10, "reference": "5",
         "sections": [{"type": "bell", "hz": 500, "q": 0.7, "range_db": [-12, 12], )"
           + bandExtra + "}]}]";
}

std::string sweepSection (const std::string& band, const std::string& reference = "5", int sweep = 10)
{
    return R"([{"name": "Mid", "sweep": )" + std::to_string (sweep) + R"(, "reference": ")" + reference
           + R"(", "sections": [)" + band + "]}]";
}

const std::string plainBell = R"({"type": "bell", "hz": 500, "q": 0.7, "range_db": [-12, 12]})";
} // namespace

TEST (RigToneReader, refusesTheFileForEveryContradiction)
{
    const std::pair<const char*, std::string> cases[] = {
        { "positions beside sweep bands", R"([{"name": "Bass", "positions": [], "sections": []}])" },
        { "an unnamed section with both", R"([{"positions": 1, "sections": "x"}])" },
        { "a position of two forms", R"([{"name": "S", "positions": [{"value": "a", "hz": 100, "db": [1]}]}])" },
        { "a position of three forms", R"([{"name": "S", "positions": [{"value": "a", "hz": 1, "db": [1], "sections": []}]}])" },
        { "positions of mixed forms", R"([{"name": "S", "positions": [{"value": "a", "hz": 100}, {"value": "b", "db": [1]}]}])" },
        { "a fixed band with range_db", R"([{"name": "S", "positions": [{"value": "a", "sections": [{"range_db": [1, 2]}]}]}])" },
        { "a fixed band with hz_at", R"([{"name": "S", "positions": [{"value": "a", "sections": [{"hz_at": [1, 2]}]}]}])" },
        { "a fixed band with q_at", R"([{"name": "S", "positions": [{"value": "a", "sections": [{"q_at": 1}]}]}])" },
        { "a fixed band with hz_by", R"([{"name": "S", "positions": [{"value": "a", "sections": [{"hz_by": "F"}]}]}])" },
        { "a selector with two equal values", selectorPair (R"("reference": "2")", R"({"value": "1", "hz": 250}, {"value": "2", "hz": 500}, {"value": "1", "hz": 900})") },
        { "a norm without a sweep", R"([{"name": "S", "grid": {"points": 1}, "positions": [{"value": "a", "norm": 0, "db": [1]}, {"value": "b", "db": [1]}]}])" },
        { "a missing norm with a sweep", R"([{"name": "S", "sweep": 10, "reference": "0", "grid": {"points": 1}, "positions": [{"value": "0", "db": [1]}, {"value": "1", "norm": 1, "db": [1]}]}])" },
        { "a band section with a sweep", R"([{"name": "S", "sweep": 2, "reference": "0", "positions": [{"value": "0", "norm": 0, "sections": []}, {"value": "2", "norm": 1, "sections": []}]}])" },
        { "hz_by that is no string", sweepSection (R"({"type": "bell", "hz": 500, "q": 1, "range_db": [-1, 1], "hz_by": 3})") },
        { "hz_by that is empty", sweepSection (R"({"type": "bell", "hz": 500, "q": 1, "range_db": [-1, 1], "hz_by": ""})") },
        { "hz_by beside hz_at", selectorPair (R"("reference": "2")", R"({"value": "1", "hz": 250}, {"value": "2", "hz": 500})", R"("hz_by": "Freq", "hz_at": [400, 600])") },
        { "hz_by naming nothing", sweepSection (R"({"type": "bell", "hz": 500, "q": 1, "range_db": [-1, 1], "hz_by": "Nope"})") },
        { "hz_by naming a measured section", "[" + measured + R"(, {"name": "Mid", "sweep": 10, "reference": "5", "sections": [{"type": "bell", "hz": 500, "q": 1, "range_db": [-1, 1], "hz_by": "Bass"}]}])" },
        { "hz_by naming two sections", R"([{"name": "Freq", "reference": "2", "positions": [{"value": "1", "hz": 250}, {"value": "2", "hz": 500}]},)"
                                           + selectorPair().substr (1) },
        { "q_at towards a selector with q", selectorPair (R"("reference": "2")", R"({"value": "1", "hz": 250, "q": 1}, {"value": "2", "hz": 500, "q": 0.7})", R"("hz_by": "Freq", "q_at": [0.5, 1])") },
        { "a selector nobody names", selectorPair (R"("reference": "2")", R"({"value": "1", "hz": 250}, {"value": "2", "hz": 500})", R"("label": "no hz_by")") },
        { "a selector two bands name", R"([{"name": "Freq", "reference": "2", "positions": [{"value": "1", "hz": 250}, {"value": "2", "hz": 500}]},
              {"name": "Mid", "sweep": 10, "reference": "5", "sections": [{"type": "bell", "hz": 500, "q": 0.7, "range_db": [-1, 1], "hz_by": "Freq"},
                                                                          {"type": "bell", "hz": 500, "q": 0.7, "range_db": [-1, 1], "hz_by": "Freq"}]}])" },
        { "a band off its selector's frequency", selectorPair (R"("reference": "2")", R"({"value": "1", "hz": 250}, {"value": "2", "hz": 400})") },
        { "a band off its selector's Q", selectorPair (R"("reference": "2")", R"({"value": "1", "hz": 250, "q": 2}, {"value": "2", "hz": 500, "q": 2})") },
    };

    for (const auto& [what, tone] : cases)
        EXPECT_FALSE (unitWith (tone).has_value()) << what;

    const std::pair<const char*, std::string> blends[] = {
        { "a blend norm without a sweep", R"([{"name": "B", "positions": [{"value": "a", "norm": 0, "dry_db": 0, "wet_db": 0}]}])" },
        { "a missing blend norm with a sweep", R"([{"name": "B", "sweep": 4, "positions": [{"value": "a", "dry_db": 0, "wet_db": 0}]}])" },
    };
    for (const auto& [what, blend] : blends)
        EXPECT_FALSE (unitWith ("[]", blend).has_value()) << what;
}

TEST (RigToneReader, dropsIncompleteSectionsInSilence)
{
    const struct
    {
        const char* what;
        std::string tone;
        const char* kept;
    } cases[] = {
        { "a measured section keeps its complete positions", "[" + measured + "]", "Bass" },
        { "no reference", R"([{"name": "Bass", "sweep": 10, "grid": {"points": 1}, "positions": [{"value": "0", "norm": 0, "db": [1]}, {"value": "5", "norm": 0.5, "db": [0]}]}])", "" },
        { "a reference at no position", R"([{"name": "Bass", "sweep": 10, "reference": "7", "grid": {"points": 1}, "positions": [{"value": "0", "norm": 0, "db": [1]}, {"value": "5", "norm": 0.5, "db": [0]}]}])", "" },
        { "a grid without points", R"([{"name": "Bass", "sweep": 10, "reference": "5", "positions": [{"value": "0", "norm": 0, "db": []}, {"value": "5", "norm": 0.5, "db": []}]}])", "" },
        { "a single position", R"([{"name": "Bass", "sweep": 10, "reference": "5", "grid": {"points": 1}, "positions": [{"value": "5", "norm": 0.5, "db": [0]}]}])", "" },
        { "no name", R"([{"sweep": 10, "reference": "5", "grid": {"points": 1}, "positions": [{"value": "0", "norm": 0, "db": [1]}, {"value": "5", "norm": 0.5, "db": [0]}]}])", "" },
        { "positions with empty values", R"([{"name": "Bass", "reference": "", "grid": {"points": 1}, "positions": [{"value": "", "db": [1]}, {"db": [0]}]}])", "" },
        { "neither positions nor bands", R"([{"name": "Mid", "sweep": 10, "reference": "5", "sections": []}])", "" },
        { "a selector and its band", selectorPair(), "Freq,Mid" },
        { "a selector without reference", selectorPair (R"("label": "x")"), "Mid" },
        { "selector norms that do not rise", selectorPair (R"("sweep": 10, "reference": "5")", R"({"value": "0", "norm": 0, "hz": 250}, {"value": "5", "norm": 0.5, "hz": 500}, {"value": "6", "norm": 0.5, "hz": 600})"), "Mid" },
        { "a selector norm above 1", selectorPair (R"("sweep": 10, "reference": "5")", R"({"value": "0", "norm": 0, "hz": 250}, {"value": "5", "norm": 0.5, "hz": 500}, {"value": "12", "norm": 1.2, "hz": 900})"), "Mid" },
        { "a selector position without hz", selectorPair (R"("reference": "2")", R"({"value": "1", "hz": 250}, {"value": "2", "hz": 500}, {"value": "3"})"), "Mid" },
        { "a selector with q missing at one position", selectorPair (R"("reference": "2")", R"({"value": "1", "hz": 250}, {"value": "2", "hz": 500, "q": 0.7})", R"("hz_by": "Freq")"), "Mid" },
        { "a band type with a capital", sweepSection (R"({"type": "Bell", "hz": 500, "q": 0.7, "range_db": [-12, 12]})"), "" },
        { "a band without type", sweepSection (R"({"hz": 500, "q": 0.7, "range_db": [-12, 12]})"), "" },
        { "a band without range", sweepSection (R"({"type": "bell", "hz": 500, "q": 0.7})"), "" },
        { "a band of zero Q", sweepSection (R"({"type": "bell", "hz": 500, "q": 0, "range_db": [-1, 1]})"), "" },
        { "a band that is no object", sweepSection (plainBell + ", 3"), "" },
        { "hz_at with a zero end", sweepSection (R"({"type": "bell", "hz": 500, "q": 0.7, "range_db": [-12, 12], "hz_at": [0, 2000]})"), "" },
        { "a tilt pivot that is no number", sweepSection (R"({"type": "tilt", "hz": 500, "q": 0.7, "range_db": [-1, 1], "pivot": "0.5"})"), "" },
        { "a bell pivot that is no number", sweepSection (R"({"type": "bell", "hz": 500, "q": 0.7, "range_db": [-1, 1], "pivot": "0.5"})"), "Mid" },
        { "reference 05", sweepSection (plainBell, "05", 5), "Mid" },
        { "reference with spaces", sweepSection (plainBell, " 5 "), "Mid" },
        { "reference 5.0", sweepSection (plainBell, "5.0"), "" },
        { "reference above the sweep", sweepSection (plainBell, "11"), "" },
        { "bands without a sweep", sweepSection (plainBell, "0", 0), "" },
        { "a fixed band without gain is flat", R"([{"name": "B", "reference": "a", "positions": [{"value": "a", "sections": []}, {"value": "b", "sections": [{"type": "bell", "hz": 1, "q": 1}]}]}])", "B" },
        { "a fixed band of zero frequency", R"([{"name": "B", "reference": "a", "positions": [{"value": "a", "sections": []}, {"value": "b", "sections": [{"type": "bell", "hz": 0, "q": 1}]}]}])", "" },
        { "band positions that are no array", R"([{"name": "B", "reference": "a", "positions": [{"value": "a", "sections": {}}, {"value": "b", "sections": []}]}])", "" },
    };

    for (const auto& c : cases)
    {
        const auto unit = unitWith (c.tone);
        ASSERT_TRUE (unit.has_value()) << c.what;
        EXPECT_EQ (namesOf (*unit), c.kept) << c.what;
    }
}

TEST (RigToneReader, keepsWhatTheSectionsSayAndClearsLinksToDroppedSelectors)
{
    const auto bass = unitWith ("[" + measured + "]");
    ASSERT_TRUE (bass.has_value());
    ASSERT_EQ (bass->tone[0].positions.size(), 2u);
    EXPECT_EQ (bass->tone[0].positions[1].value, "5");
    EXPECT_EQ (bass->tone[0].positions[1].norm, 0.5);

    const auto pair = unitWith (selectorPair());
    ASSERT_TRUE (pair.has_value());
    EXPECT_EQ (pair->tone[0].placement, "post");
    EXPECT_EQ (pair->tone[1].sections[0].hz_by, "Freq");

    const auto orphan = unitWith (selectorPair (R"("label": "no reference")"));
    ASSERT_TRUE (orphan.has_value());
    EXPECT_EQ (orphan->tone[0].sections[0].hz_by, "");

    const auto ends = unitWith (sweepSection (R"({"type": "bell", "hz": 500, "q": 0.7, "range_db": [-12, 12], "hz_at": [500, 2000], "q_at": [1.5, 0.7]})"));
    ASSERT_TRUE (ends.has_value());
    EXPECT_EQ (ends->tone[0].sections[0].hz_at, (std::array<double, 2> { 0.0, 2000.0 }));
    EXPECT_EQ (ends->tone[0].sections[0].q_at, (std::array<double, 2> { 1.5, 0.0 }));
}

TEST (RigToneReader, readsBlendsAndDropsThoseWithoutNameOrGains)
{
    const std::string positions = R"("positions": [{"value": "dry", "dry_db": 0, "wet_db": -120}, {"value": "wet", "dry_db": -120, "wet_db": 0}])";
    const struct
    {
        std::string blend;
        bool kept;
        int polarity;
    } cases[] = {
        { R"({"name": "Blend", )" + positions + "}", true, 1 },
        { R"({"name": "Blend", "polarity": -3, )" + positions + "}", true, -1 },
        { R"({"name": "Blend", "polarity": 0, )" + positions + "}", true, 1 },
        { R"({"name": "Blend", "polarity": "-1", )" + positions + "}", true, 1 },
        { R"({"name": "Blend", "polarity": 4294967295, )" + positions + "}", true, 1 }, // whole value positive
        { R"({)" + positions + "}", false, 0 },
        { R"({"name": "Blend", "positions": [{"value": "dry", "dry_db": 0}]})", false, 0 },
        { R"({"name": "Blend", "positions": [{"value": "", "dry_db": 0, "wet_db": 0}]})", false, 0 },
        { R"({"name": "Blend", "positions": [{"value": "a", "dry_db": "x", "wet_db": null}]})", true, 1 },
    };

    for (const auto& c : cases)
    {
        const auto unit = unitWith ("[]", "[" + c.blend + ", 7]");
        ASSERT_TRUE (unit.has_value()) << c.blend;
        ASSERT_EQ (unit->blend.size(), c.kept ? 1u : 0u) << c.blend;
        if (c.kept)
        {
            EXPECT_EQ (unit->blend[0].polarity, c.polarity) << c.blend;
            EXPECT_EQ (unit->blend[0].law, "linear");
        }
    }

    const auto typeless = unitWith ("[]", R"([{"name": "B", "positions": [{"value": "a", "dry_db": "x", "wet_db": null}]}])");
    EXPECT_EQ (typeless->blend[0].positions[0].dry_db, -120.0);
    EXPECT_EQ (typeless->blend[0].positions[0].wet_db, 0.0);

    const auto numbered = unitWith ("[]", R"([{"name": "Mix", "sweep": 4, "positions": [{"value": "0", "norm": 0}, {"value": "4", "norm": 1, "dry_db": -3}]}])");
    ASSERT_EQ (numbered->blend[0].positions.size(), 2u);
    EXPECT_EQ (numbered->blend[0].positions[0].dry_db, -120.0);
    EXPECT_EQ (numbered->blend[0].positions[1].dry_db, -3.0);
    EXPECT_EQ (numbered->blend[0].positions[1].norm, 1.0);
}

TEST (RigToneReader, readsTheSectionsAndBlendsOfTheAcceptedExample)
{
    std::ifstream in (std::string (RIG_SEED_DIR) + "/full-rig.json");
    std::stringstream text;
    text << in.rdbuf();
    bool ok = false;
    const auto rig = parseRig (text.str(), ok);
    ASSERT_TRUE (ok);
    const auto& unit = rig.chain.at (0);

    ASSERT_EQ (namesOf (unit), "Bass,Freq,Mid,Bright");

    const auto& bass = unit.tone[0];
    EXPECT_EQ (bass.sweep, 10);
    EXPECT_EQ (bass.placement, "pre");
    EXPECT_EQ (bass.default_, "7");
    EXPECT_EQ (bass.operating_point, (TextMap { { "Gain", "5" }, { "Mode", "deep" } }));
    EXPECT_EQ (bass.grid.f_lo, 30.0);
    EXPECT_EQ (bass.grid.f_hi, 16000.0);
    EXPECT_EQ (bass.grid.points, 3);
    EXPECT_EQ (bass.trusted.hi_hz, 12000.0);
    EXPECT_EQ (bass.trusted.hi_index, 2);
    EXPECT_EQ (bass.trusted.span_db, 18.0);
    EXPECT_EQ (bass.trusted.levels, 3);
    ASSERT_EQ (bass.positions.size(), 2u);
    EXPECT_EQ (bass.positions[0].label, "min");
    EXPECT_EQ (bass.positions[0].level_db, -1.0);
    EXPECT_EQ (bass.positions[0].db, (std::vector<double> { 1, 2, 3 }));

    const auto& freq = unit.tone[1];
    EXPECT_EQ (freq.placement, "post");
    ASSERT_EQ (freq.positions.size(), 2u);
    EXPECT_EQ (freq.positions[1].hz, 500.0);
    EXPECT_EQ (freq.positions[1].q, 0.0);

    const auto& mid = unit.tone[2];
    ASSERT_EQ (mid.sections.size(), 2u);
    EXPECT_EQ (mid.sections[0].type, bell);
    EXPECT_EQ (mid.sections[0].range_db, (std::array<double, 2> { -12.0, 12.0 }));
    EXPECT_EQ (mid.sections[0].pivot, 0.5);
    EXPECT_EQ (mid.sections[0].hz_by, "Freq");
    EXPECT_EQ (mid.sections[1].type, tilt);
    EXPECT_EQ (mid.sections[1].pivot, 2.0); // sweep bands keep the pivot as written
    EXPECT_EQ (mid.sections[1].q_at, (std::array<double, 2> { 0.0, 1.0 }));

    const auto& bright = unit.tone[3];
    EXPECT_EQ (bright.default_, ""); // it named no position
    ASSERT_EQ (bright.positions.size(), 2u);
    EXPECT_TRUE (bright.positions[0].sections.empty());
    ASSERT_EQ (bright.positions[1].sections.size(), 2u);
    EXPECT_EQ (bright.positions[1].sections[0].type, highShelf);
    EXPECT_EQ (bright.positions[1].sections[0].gain_db, 6.0);
    EXPECT_EQ (bright.positions[1].sections[0].pivot, 0.5);
    EXPECT_EQ (bright.positions[1].sections[1].pivot, 0.0);

    ASSERT_EQ (unit.blend.size(), 2u);
    const auto& blend = unit.blend[0];
    EXPECT_EQ (blend.name, "Blend");
    EXPECT_EQ (blend.reference, "wet");
    EXPECT_EQ (blend.dry_end, "dry");
    EXPECT_EQ (blend.default_, "wet");
    EXPECT_TRUE (blend.gains_measured);
    EXPECT_EQ (blend.polarity, -1);
    EXPECT_EQ (blend.dry_level_db, -1.5);
    EXPECT_EQ (blend.dry, (std::vector<double> { 0.0, -1.0 }));
    ASSERT_EQ (blend.positions.size(), 2u);
    EXPECT_EQ (blend.positions[0].label, "Dry");
    EXPECT_EQ (blend.positions[0].wet_db, -120.0);

    const auto& mix = unit.blend[1];
    EXPECT_EQ (mix.law, "equal-power");
    EXPECT_EQ (mix.sweep, 4);
    EXPECT_EQ (mix.positions[0].wet_db, -6.0);
    EXPECT_EQ (mix.positions[0].dry_db, -120.0);
}
