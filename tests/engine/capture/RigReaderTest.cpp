#include "capture/RigReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using namespace wendmark::rigplayer;

namespace
{
enum class Outcome
{
    accepted,
    refused,   // ok false and an empty record
    headerOnly // ok false, the header kept
};

std::ostream& operator<< (std::ostream& out, Outcome outcome)
{
    return out << (outcome == Outcome::accepted ? "accepted" : outcome == Outcome::refused ? "refused"
                                                                                           : "header only");
}

// Tells the refusal from the header-only outcome by a rig_id the header-only outcome keeps.
Outcome outcomeOf (const std::string& text)
{
    bool ok = true;
    const auto rig = parseRig (text, ok);
    if (ok)
        return Outcome::accepted;
    EXPECT_TRUE (rig.chain.empty()) << text;
    return rig.rig_id.empty() && rig.name.empty() ? Outcome::refused : Outcome::headerOnly;
}

std::string withMembers (const std::string& members)
{
    return "{\"format\": \"kestrunerig\", \"rig_id\": \"r\"" + (members.empty() ? std::string() : ", " + members) + "}";
}

std::string oneUnit (const std::string& unit)
{
    return withMembers ("\"chain\": [" + unit + "]");
}

std::string seedText (const char* name)
{
    std::ifstream in (std::string (RIG_SEED_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

TEST (RigReader, refusesTextThatIsNotAKestruneRigAndKeepsTheHeaderWithoutAChain)
{
    const std::pair<std::string, Outcome> cases[] = {
        { "", Outcome::refused },
        { "[]", Outcome::refused },
        { "{}", Outcome::refused },
        { "{\"format\": \"Kestrunerig\", \"chain\": []}", Outcome::refused },
        { "{\"format\": \" kestrunerig\", \"chain\": []}", Outcome::refused },
        { "{\"format\": \"kestrunerig \", \"chain\": []}", Outcome::refused },
        { "{\"format\": 1, \"chain\": []}", Outcome::refused },
        { withMembers ("\"chain\": []") + " // note", Outcome::refused },
        { "/* note */ " + withMembers ("\"chain\": []"), Outcome::refused },
        { withMembers ("\"chain\": []") + " {}", Outcome::refused },
        { withMembers ("\"chain\": []") + " \n\t ", Outcome::accepted },
        { withMembers ("\"name\": \"\\xff\", \"chain\": []"), Outcome::refused },
        { "{\"format\": \"kestrunerig\", \"name\": \"\xff\", \"chain\": []}", Outcome::refused }, // not UTF-8
        { withMembers ("\"schema\": 1, \"chain\": []"), Outcome::accepted },
        { withMembers ("\"schema\": 5, \"chain\": []"), Outcome::accepted },
        { withMembers ("\"chain\": []"), Outcome::accepted },
        { withMembers ("\"schema\": 0, \"chain\": []"), Outcome::refused },
        { withMembers ("\"schema\": 6, \"chain\": []"), Outcome::refused },
        { withMembers ("\"schema\": -1, \"chain\": []"), Outcome::refused },
        { withMembers ("\"schema\": 1.0, \"chain\": []"), Outcome::refused },
        { withMembers ("\"schema\": \"1\", \"chain\": []"), Outcome::refused },
        { withMembers ("\"schema\": true, \"chain\": []"), Outcome::refused },
        { withMembers ("\"schema\": null, \"chain\": []"), Outcome::refused },
        { withMembers ("\"schema\": 4294967297, \"chain\": []"), Outcome::refused }, // low 32 bits would read 1
        { withMembers ("\"chain\": {}"), Outcome::headerOnly },
        { withMembers (""), Outcome::headerOnly },
        { withMembers ("\"chain\": [1, \"x\", {}]"), Outcome::accepted },
    };

    // Texts that are no JSON at all; every other refusal must come from the rules.
    const std::set<std::string> unreadable { "", cases[7].first, cases[8].first, cases[9].first, cases[11].first, cases[12].first };
    for (const auto& [text, expected] : cases)
    {
        EXPECT_EQ (nlohmann::json::accept (text), unreadable.count (text) == 0) << text;
        EXPECT_EQ (outcomeOf (text), expected) << text;
    }

    bool ok = true;
    const auto bare = parseRig ("{\"format\": \"kestrunerig\"}", ok);
    EXPECT_FALSE (ok);
    EXPECT_TRUE (bare.rig_id.empty() && bare.name.empty() && bare.url.empty() && bare.chain.empty());
}

TEST (RigReader, theHeaderKeepsOnlySecureLinksAndTheLastOfTwiceWrittenMembers)
{
    const std::pair<std::string, std::string> urls[] = {
        { "https://example.com", "https://example.com" },
        { "https://", "https://" },
        { "http://example.com", "" },
        { "HTTPS://example.com", "" },
        { "ftp://x", "" },
    };
    for (const auto& [url, kept] : urls)
    {
        bool ok = false;
        const auto rig = parseRig (withMembers ("\"url\": \"" + url + "\", \"chain\": [{\"kind\": \"nam\", \"gear\": {\"url\": \"" + url + "\"}}]"), ok);
        ASSERT_TRUE (ok) << url;
        EXPECT_EQ (rig.url, kept);
        EXPECT_EQ (rig.chain[0].gear.url, kept);
    }

    bool ok = false;
    const auto header = parseRig (withMembers ("\"name\": \"first\", \"name\": \"second\", \"picture\": \"p.png\""), ok);
    EXPECT_FALSE (ok);
    EXPECT_EQ (header.name, "second");
    EXPECT_EQ (header.picture, "p.png");
}

TEST (RigReader, readsTheAcceptedExampleWhole)
{
    bool ok = false;
    const auto rig = parseRig (seedText ("full-rig.json"), ok);
    ASSERT_TRUE (ok);

    EXPECT_EQ (rig.rig_id, "b15n-1966");
    EXPECT_EQ (rig.family_id, "flip-top");
    EXPECT_EQ (rig.name, "Flip Top B-15N");
    EXPECT_EQ (rig.modeled_by, "Wendmark");
    EXPECT_EQ (rig.picture, "art/b15.png");
    EXPECT_EQ (rig.url, "https://example.com/b15");
    ASSERT_EQ (rig.chain.size(), 4u);

    const auto& nam = rig.chain[0];
    EXPECT_EQ (nam.kind, RigUnit::nam);
    EXPECT_EQ (nam.kind_text, "nam");
    EXPECT_EQ (nam.slot, "amp");
    EXPECT_EQ (nam.tone_type, "Edge");
    EXPECT_EQ (nam.voicing, "warm");
    EXPECT_EQ (nam.circuit, "6V6 push-pull");
    EXPECT_EQ (nam.input_db, -3.5);
    EXPECT_EQ (nam.output_db, 2.0);
    EXPECT_EQ (nam.gear.make, "Ampeg");
    EXPECT_EQ (nam.gear.model, "B-15N");
    EXPECT_EQ (nam.gear.type, "combo");
    EXPECT_EQ (nam.gear.year, 1966);
    EXPECT_EQ (nam.gear.serial_number, "A123");
    EXPECT_EQ (nam.gear.designed_in, "US");
    EXPECT_EQ (nam.gear.made_in, "US");
    EXPECT_EQ (nam.gear.url, "");
    EXPECT_EQ (nam.high_pass.hz, 40.0);
    EXPECT_EQ (nam.high_pass.db_per_oct, 12);
    EXPECT_EQ (nam.high_pass.placement, "pre");
    EXPECT_EQ (nam.low_pass.hz, 9000.0);
    EXPECT_EQ (nam.low_pass.placement, "post");

    const auto& captures = nam.captures;
    EXPECT_EQ (captures.name, "B-15N");
    EXPECT_EQ (captures.rig_id, "b15n-1966");
    EXPECT_EQ (captures.slot, "amp");
    ASSERT_EQ (captures.controls.size(), 2u);
    EXPECT_EQ (captures.controls[0].name, "Gain");
    EXPECT_EQ (captures.controls[0].role, Control::gain);
    EXPECT_EQ (captures.controls[0].values, (std::vector<std::string> { "0", "5", "10" }));
    EXPECT_EQ (captures.controls[0].labels, (std::vector<std::string> { "low", "mid", "high" }));
    EXPECT_EQ (captures.controls[0].sweep, 10);
    EXPECT_EQ (captures.controls[1].role, Control::channel);
    EXPECT_EQ (captures.controls[1].values, (std::vector<std::string> { "1", "2", "true", "null" }));

    ASSERT_EQ (captures.files.size(), 2u);
    const auto& first = captures.files[0];
    EXPECT_EQ (first.file, "gain0.nam");
    EXPECT_EQ (first.settings, (TextMap { { "Channel", "1" }, { "Gain", "0" } }));
    EXPECT_EQ (first.input_db, 1.5);
    EXPECT_EQ (first.lag_samples, 48000);
    EXPECT_EQ (first.input_lag_samples, -48000);
    EXPECT_EQ (first.polarity, -1);
    EXPECT_EQ (first.epochs, 300);
    EXPECT_EQ (first.esr, 0.0125);
    ASSERT_TRUE (first.clean_match.has_value());
    EXPECT_EQ (first.clean_match->lag_samples, 12);
    EXPECT_EQ (first.clean_match->polarity, -1);
    EXPECT_EQ (first.clean_match->allpass_hz, (std::vector<double> { 120.0, 800.0 }));

    const auto& second = captures.files[1];
    EXPECT_EQ (second.file, "sub/gain10.nam");
    EXPECT_FALSE (second.lag_samples || second.input_lag_samples || second.polarity || second.epochs || second.esr
                  || second.clean_match);

    const auto& eq = rig.chain[1];
    EXPECT_EQ (eq.kind, RigUnit::eq);
    EXPECT_EQ (eq.model, "Studio EQ");
    EXPECT_TRUE (eq.tone_only);
    EXPECT_FALSE (eq.show_curve);
    EXPECT_EQ (eq.defaults, (TextMap { { "a", "1" }, { "b", "x" }, { "c", "true" }, { "d", "null" } }));
    EXPECT_EQ (eq.hidden, (std::vector<std::string> { "a", "b" }));
    EXPECT_TRUE (eq.files.empty());
    EXPECT_TRUE (eq.captures.name.empty());

    const auto& ir = rig.chain[2];
    EXPECT_EQ (ir.kind, RigUnit::ir);
    EXPECT_EQ (ir.files, (std::vector<std::string> { "cab1.wav", "cab2.wav" }));
    EXPECT_TRUE (ir.captures.controls.empty());

    EXPECT_EQ (rig.chain[3].kind, RigUnit::other);
    EXPECT_EQ (rig.chain[3].kind_text, "NAM");
}

TEST (RigReader, unitsOfEveryKindStartFromTheirDefaults)
{
    bool ok = false;
    const auto rig = parseRig (withMembers ("\"name\": \"Rig name\", \"chain\": [1, \"x\", {}, {\"kind\": 5}, {\"kind\": \"nam\"}]"), ok);
    ASSERT_TRUE (ok);
    ASSERT_EQ (rig.chain.size(), 3u);

    const auto& empty = rig.chain[0];
    EXPECT_EQ (empty.kind, RigUnit::other);
    EXPECT_EQ (empty.kind_text, "");
    EXPECT_EQ (empty.high_pass.hz, 0.0);
    EXPECT_EQ (empty.high_pass.placement, "post");
    EXPECT_TRUE (empty.show_curve);
    EXPECT_FALSE (empty.tone_only);
    EXPECT_EQ (rig.chain[1].kind, RigUnit::other);
    EXPECT_EQ (rig.chain[1].kind_text, "");

    // A plate without a model names the captures after the rig; an empty rig_id is copied too.
    EXPECT_EQ (rig.chain[2].captures.name, "Rig name");
    EXPECT_EQ (rig.chain[2].captures.rig_id, "r");
}

TEST (RigReader, dropsIncompleteControlsAndCaptureFilesAndKeepsOnlyValuesInRange)
{
    const auto filesOf = [] (const std::string& files) {
        bool ok = false;
        auto rig = parseRig (oneUnit ("{\"kind\": \"nam\", \"files\": [" + files + "]}"), ok);
        EXPECT_TRUE (ok) << files;
        return rig.chain.empty() ? std::vector<CaptureFile> {} : rig.chain[0].captures.files;
    };

    const struct
    {
        const char* member;
        bool kept;
    } ranges[] = {
        { "\"lag_samples\": 48000", true },
        { "\"lag_samples\": -48000", true },
        { "\"lag_samples\": 48001", false },
        { "\"lag_samples\": 12.0", false },
        { "\"lag_samples\": 4294967297", false },
        { "\"input_lag_samples\": -48001", false },
        { "\"input_lag_samples\": 7", true },
        { "\"polarity\": 1", true },
        { "\"polarity\": 0", false },
        { "\"polarity\": 2", false },
        { "\"polarity\": 4294967297", false },
        { "\"polarity\": -4294967297", false },
        { "\"epochs\": 300", true },
        { "\"epochs\": 2147483647", true },
        { "\"epochs\": -3", false },
        { "\"epochs\": 2147483648", false },
        { "\"epochs\": 10.0", false },
        { "\"epochs\": 18446744073709551615", false },
        { "\"esr\": 0", true },
        { "\"esr\": -0.1", false },
        { "\"esr\": \"0.1\"", false },
    };
    for (const auto& [member, kept] : ranges)
    {
        const auto files = filesOf (std::string ("{\"file\": \"a.nam\", ") + member + "}");
        ASSERT_EQ (files.size(), 1u) << member;
        const auto& f = files[0];
        EXPECT_EQ (f.lag_samples || f.input_lag_samples || f.polarity || f.epochs || f.esr, kept) << member;
    }

    const struct
    {
        const char* match;
        bool kept;
        std::size_t corners;
    } matches[] = {
        { "{\"lag_samples\": 12, \"polarity\": -1}", true, 0 },
        { "{\"lag_samples\": 12, \"polarity\": 1, \"allpass_hz\": [120, 800]}", true, 2 },
        { "{\"lag_samples\": 0, \"polarity\": 1, \"allpass_hz\": [1]}", true, 1 },
        { "{\"lag_samples\": 12, \"polarity\": 1, \"allpass_hz\": [0.5]}", false, 0 },
        { "{\"lag_samples\": 12, \"polarity\": 1, \"allpass_hz\": [100, 200, 300]}", false, 0 },
        { "{\"lag_samples\": 12, \"polarity\": 1, \"allpass_hz\": 100}", false, 0 },
        { "{\"lag_samples\": 12, \"polarity\": 1, \"allpass_hz\": [\"100\"]}", false, 0 },
        { "{\"lag_samples\": -1, \"polarity\": 1}", false, 0 },
        { "{\"lag_samples\": 48001, \"polarity\": 1}", false, 0 },
        { "{\"lag_samples\": 4294967308, \"polarity\": 1}", false, 0 },
        { "{\"lag_samples\": 12}", false, 0 },
        { "{\"lag_samples\": 12, \"polarity\": 0}", false, 0 },
        { "[12, 1]", false, 0 },
    };
    for (const auto& [match, kept, corners] : matches)
    {
        const auto files = filesOf (std::string ("{\"file\": \"a.nam\", \"clean_match\": ") + match + "}");
        ASSERT_EQ (files.size(), 1u) << match;
        EXPECT_EQ (files[0].clean_match.has_value(), kept) << match;
        if (kept)
        {
            EXPECT_EQ (files[0].clean_match->allpass_hz.size(), corners) << match;
        }
    }

    EXPECT_TRUE (filesOf ("\"a.nam\", \"b.nam\"").empty());
    EXPECT_TRUE (filesOf ("{\"file\": \"\"}, {\"file\": 3}, {}").empty());

    bool ok = false;
    const auto controls = parseRig (oneUnit ("{\"kind\": \"nam\", \"controls\": [{\"name\": \"Gain\", \"values\": [0, 5, 10]},"
                                             "{\"name\": \"\", \"values\": [1]}, {\"name\": \"A\"}, {\"name\": \"B\", \"values\": []},"
                                             "{\"name\": \"C\", \"values\": [{}, []]}, {\"name\": \"D\", \"values\": [1], \"role\": \"Gain\"}]}"),
                                    ok);
    ASSERT_TRUE (ok);
    const auto& kept = controls.chain[0].captures.controls;
    ASSERT_EQ (kept.size(), 2u);
    EXPECT_EQ (kept[0].values, (std::vector<std::string> { "0", "5", "10" }));
    EXPECT_EQ (kept[0].role, Control::generic);
    EXPECT_EQ (kept[0].sweep, 0);
    EXPECT_EQ (kept[1].role, Control::generic);

    const auto eq = parseRig (oneUnit ("{\"kind\": \"eq\", \"controls\": [{\"name\": \"X\", \"values\": [1]}], \"files\": [\"a\"]}"), ok);
    ASSERT_TRUE (ok);
    EXPECT_TRUE (eq.chain[0].captures.controls.empty());
    EXPECT_TRUE (eq.chain[0].files.empty());
}

TEST (RigReader, acceptsEverySeedOfTheFuzzTarget)
{
    for (const auto& seed : std::filesystem::directory_iterator (RIG_SEED_DIR))
    {
        bool ok = false;
        const auto rig = parseRig (seedText (seed.path().filename().c_str()), ok);
        EXPECT_TRUE (ok && ! rig.chain.empty()) << seed.path();
    }
}

TEST (RigReader, aRefusalByALaterUnitEmptiesTheWholeRig)
{
    bool ok = true;
    const auto rig = parseRig (withMembers ("\"name\": \"n\", \"chain\": [{\"kind\": \"nam\"}, {\"kind\": \"eq\"},"
                                            "{\"kind\": \"nam\", \"tone\": [{\"name\": \"Bass\", \"positions\": [], \"sections\": []}]}]"),
                               ok);
    EXPECT_FALSE (ok);
    EXPECT_TRUE (rig.chain.empty());
    EXPECT_TRUE (rig.name.empty());
    EXPECT_TRUE (rig.rig_id.empty());
}
