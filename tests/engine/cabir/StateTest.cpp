#include "cabir/State.h"

#include "cabir/Vocabulary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

using cabir::State;

namespace
{
// A description with a closed 1x12 box, the horn at -6 dB and two microphones, and its text.
State closedOneByTwelve()
{
    State s;
    s.box = "1x12-round";
    s.back = 0;
    s.horn_db = -6.0;
    s.micA = { true, "md421", -0.45, -0.3, 0.03, 0.0 };
    s.micB = { true, "u47", 0.975, 0.0, 0.156, 0.0 };
    s.shift = -0.125;
    return s;
}

constexpr const char* closedOneByTwelveText = "cabir = 1\n"
                                              "box = \"1x12-round\"\n"
                                              "back = \"closed\"\n"
                                              "horn = true\n"
                                              "horn_db = -6\n"
                                              "blend = 0.500\n"
                                              "align = true\n"
                                              "invert = false\n"
                                              "\n"
                                              "[mic.a]\n"
                                              "on = true\n"
                                              "model = \"md421\"\n"
                                              "x = -0.450\n"
                                              "y = -0.300\n"
                                              "distance = 0.030\n"
                                              "angle = 0.0\n"
                                              "\n"
                                              "[mic.b]\n"
                                              "on = true\n"
                                              "model = \"u47\"\n"
                                              "x = 0.975\n"
                                              "y = 0.000\n"
                                              "distance = 0.156\n"
                                              "angle = 0.0\n"
                                              "shift = -0.125\n";

// The least a text needs: the format version and a box.
std::string minimal (const std::string& more = {})
{
    return "cabir = 1\nbox = \"4x10-classic\"\n" + more;
}

State minimalState()
{
    State s;
    s.box = "4x10-classic";
    return s;
}
} // namespace

TEST (CabinetDescription, writesTheReferenceDescriptionLineForLineAndReadsItBack)
{
    EXPECT_EQ (State::writeToml (closedOneByTwelve()), closedOneByTwelveText);
    EXPECT_EQ (State::toTomlText (closedOneByTwelve()), juce::String (closedOneByTwelveText));

    const auto read = State::parseValidated (closedOneByTwelveText);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (*read, closedOneByTwelve());

    const auto parsed = State::fromText (closedOneByTwelveText);
    EXPECT_TRUE (parsed.ok);
    EXPECT_EQ (parsed.state, closedOneByTwelve());
}

TEST (CabinetDescription, theDefaultDescriptionIsWrittenButReadsAsNoneForItsEmptyBox)
{
    const std::string text = "cabir = 1\n"
                             "box = \"\"\n"
                             "back = \"own\"\n"
                             "horn = true\n"
                             "horn_db = 0\n"
                             "blend = 0.500\n"
                             "align = true\n"
                             "invert = false\n"
                             "\n"
                             "[mic.a]\n"
                             "on = true\n"
                             "x = -0.300\n"
                             "y = 0.000\n"
                             "distance = 0.050\n"
                             "angle = 0.0\n"
                             "\n"
                             "[mic.b]\n"
                             "on = false\n"
                             "model = \"u87\"\n"
                             "x = 0.400\n"
                             "y = 0.000\n"
                             "distance = 0.250\n"
                             "angle = 0.0\n"
                             "shift = 0.000\n";
    EXPECT_EQ (State::writeToml (State {}), text);
    EXPECT_FALSE (State::readToml (text).has_value());

    for (const char* notADescription : { text.c_str(), "", "box = ", static_cast<const char*> (nullptr) })
    {
        const auto parsed = State::fromText (notADescription);
        EXPECT_FALSE (parsed.ok);
        EXPECT_EQ (parsed.state, State {});
    }
}

TEST (CabinetDescription, theReaderTakesWhatItsRulesAllowAndRefusesTheRest)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool reads;                            // readToml gives a description
        bool validates;                        // parseValidated does too
        std::function<void (State&)> expected; // applied to minimalState() when it reads
    };
    const auto none = [] (State&) {};

    const Case cases[] = {
        { "the least text", minimal(), true, true, none },
        { "no format version", "box = \"4x10-classic\"\n", false, false, none },
        { "format version 2", "cabir = 2\nbox = \"4x10-classic\"\n", false, false, none },
        { "format version as a decimal", "cabir = 1.0\nbox = \"4x10-classic\"\n", false, false, none },
        { "no box", "cabir = 1\n", false, false, none },
        { "an empty box", "cabir = 1\nbox = \"\"\n", false, false, none },
        { "a box no vocabulary holds", "cabir = 1\nbox = \"9x9-none\"\n", true, false, [] (State& s) { s.box = "9x9-none"; } },
        { "a guitar box", "cabir = 1\nbox = \"4x12-closed\"\nback = \"half\"\n", true, true, [] (State& s) { s.box = "4x12-closed"; s.back = 3; } },
        { "an unknown back word", minimal ("back = \"sideways\"\n"), true, true, [] (State& s) { s.back = -1; } },
        { "back ported", minimal ("back = \"ported\"\n"), true, true, [] (State& s) { s.back = 1; } },
        { "horn_db as an integer", minimal ("horn_db = -6\n"), true, true, [] (State& s) { s.horn_db = -6.0; } },
        { "horn_db as a decimal", minimal ("horn_db = -6.0\n"), false, false, none },
        { "horn_db above 0", minimal ("horn_db = 1\n"), false, false, none },
        { "blend as the integer 1", minimal ("blend = 1\n"), true, true, [] (State& s) { s.blend = 1.0; } },
        { "blend as a string", minimal ("blend = \"half\"\n"), false, false, none },
        { "blend above 1", minimal ("blend = 1.001\n"), false, false, none },
        { "strings and flags", minimal ("speaker = \"scoop\"\ncone = \"paper\"\nroom = \"hall\"\nwall = true\nhorn = false\nalign = false\ninvert = true\n"),
          true, true, [] (State& s) {
              s.speaker = "scoop";
              s.cone = "paper";
              s.room = "hall";
              s.wall = true;
              s.horn = false;
              s.align = false;
              s.invert = true;
          } },
        { "slope 10", minimal ("[eq]\nhigh_pass_slope = 10\n"), true, true, [] (State& s) { s.eq.high_pass_slope = 12; } },
        { "slope 30", minimal ("[eq]\nhigh_pass_slope = 30\n"), true, true, [] (State& s) { s.eq.high_pass_slope = 24; } },
        { "slope 40", minimal ("[eq]\nlow_pass_slope = 40\n"), true, true, [] (State& s) { s.eq.low_pass_slope = 48; } },
        { "slope 6", minimal ("[eq]\nlow_pass_slope = 6\n"), true, true, [] (State& s) { s.eq.low_pass_slope = 6; } },
        { "slope 5", minimal ("[eq]\nhigh_pass_slope = 5\n"), false, false, none },
        { "slope 49", minimal ("[eq]\nlow_pass_slope = 49\n"), false, false, none },
        { "a bell", minimal ("[eq.bell2]\nhz = 1200\ndb = -3.5\nq = 0.7\n"), true, true, [] (State& s) { s.eq.bells[1] = { 1200.0, -3.5, 0.7 }; } },
        { "a bell below 20 Hz", minimal ("[eq.bell3]\nhz = 19\n"), false, false, none },
        { "distance 0.0", minimal ("[mic.a]\ndistance = 0.0\n"), false, false, none },
        { "angle 90", minimal ("[mic.b]\nangle = 90\n"), true, true, [] (State& s) { s.micB.angle = 90.0; } },
        { "x beyond 1.5", minimal ("[mic.b]\nx = 1.501\n"), false, false, none },
        { "shift of microphone b", minimal ("[mic.b]\nshift = -2\n"), true, true, [] (State& s) { s.shift = -2.0; } },
        { "shift beyond 2", minimal ("[mic.b]\nshift = 2.5\n"), false, false, none },
        { "stray keys in every table", "name = \"ROCK \xc2\xb7 4x10 X\"\nstyle = \"Rock\"\n" + minimal ("shift = 1.0\n[mic.a]\nlevel = 3\n[mic.c]\non = true\n[eq.bell4]\nhz = 1\n"), true, true, none },
        { "the model U87", minimal ("[mic.b]\nmodel = \"U87\"\n"), true, false, [] (State& s) { s.micB.model = "U87"; } },
        { "a guitar microphone on a bass box", minimal ("[mic.a]\nmodel = \"e906\"\n"), true, false, [] (State& s) { s.micA.model = "e906"; } },
        { "microphone a on without a model", minimal ("[mic.a]\non = true\n"), true, true, none },
        { "an inline mic table", minimal ("mic = { a = { on = false }, b = { on = true, model = \"u47\" } }\n"), true, true, [] (State& s) {
             s.micA.on = false;
             s.micB.on = true;
             s.micB.model = "u47";
         } },
        { "mic that is not a table", minimal ("mic = 1\n"), false, false, none },
        { "eq that is not a table", minimal ("eq = \"flat\"\n"), false, false, none },
        { "a text that does not parse", minimal ("blend = 0.5 0.5\n"), false, false, none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto read = State::readToml (c.text);
        ASSERT_EQ (read.has_value(), c.reads);
        EXPECT_EQ (State::parseValidated (c.text).has_value(), c.validates);
        if (read)
        {
            auto expected = minimalState();
            c.expected (expected);
            EXPECT_EQ (*read, expected);
        }
    }
}

TEST (CabinetDescription, randomDescriptionsWithinTheWritersPrecisionComeBackEqual)
{
    using kestruneamp::device::Cabinets::bassVocabulary;
    using kestruneamp::device::Cabinets::guitarVocabulary;

    std::mt19937 random (24);
    auto whole = [&random] (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); };
    auto scaled = [&whole] (int low, int high, double per) { return whole (low, high) / per; };
    auto pick = [&whole] (const std::vector<std::string>& names) { return names[static_cast<std::size_t> (whole (0, static_cast<int> (names.size()) - 1))]; };

    for (int i = 0; i < 400; ++i)
    {
        const auto& vocabulary = whole (0, 1) == 0 ? bassVocabulary() : guitarVocabulary();
        // An empty model is left out of the text, and microphone B then reads back as its default
        // "u87", so only microphone A may have none.
        auto mic = [&] (bool mayHaveNoModel) {
            return State::Mic { whole (0, 1) == 1, mayHaveNoModel && whole (0, 3) == 0 ? std::string() : pick (vocabulary.mics), scaled (-1500, 1500, 1000.0),
                                scaled (-1500, 1500, 1000.0), scaled (1, 2000, 1000.0), scaled (0, 900, 10.0) };
        };

        State s;
        s.box = vocabulary.boxes[static_cast<std::size_t> (whole (0, static_cast<int> (vocabulary.boxes.size()) - 1))].id;
        s.back = whole (-1, 3);
        s.speaker = whole (0, 1) == 0 ? std::string() : "scoop";
        s.wall = whole (0, 1) == 1;
        s.cone = whole (0, 1) == 0 ? std::string() : "paper \"dark\"";
        s.room = whole (0, 1) == 0 ? std::string() : "small room";
        s.horn = whole (0, 1) == 1;
        s.horn_db = whole (-12, 0);
        s.micA = mic (true);
        s.micB = mic (false);
        s.blend = scaled (0, 1000, 1000.0);
        s.align = whole (0, 1) == 1;
        s.invert = whole (0, 1) == 1;
        s.shift = scaled (-2000, 2000, 1000.0);
        if (whole (0, 2) != 0)
        {
            const int slopes[] = { 6, 12, 24, 48 };
            s.eq.on = whole (0, 1) == 1;
            s.eq.high_pass = whole (0, 2000);
            s.eq.low_pass = whole (0, 24000);
            s.eq.high_pass_slope = slopes[whole (0, 3)];
            s.eq.low_pass_slope = slopes[whole (0, 3)];
            for (auto& bell : s.eq.bells)
                bell = { static_cast<double> (whole (20, 20000)), scaled (-240, 240, 10.0), scaled (10, 2000, 100.0) };
        }

        const auto text = State::writeToml (s);
        SCOPED_TRACE (text);
        const auto read = State::parseValidated (text);
        ASSERT_TRUE (read.has_value());
        EXPECT_EQ (*read, s);
        EXPECT_EQ (State::writeToml (*read), text);
    }
}

TEST (CabinetDescription, aTinyNegativeValueKeepsItsSignAsNegativeZero)
{
    auto s = minimalState();
    s.micA.x = -0.0004;

    const auto text = State::writeToml (s);
    EXPECT_NE (text.find ("\nx = -0.000\n"), std::string::npos) << text;

    const auto read = State::readToml (text);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->micA.x, 0.0);
    EXPECT_TRUE (std::signbit (read->micA.x));
    EXPECT_EQ (State::writeToml (*read), text);
}

TEST (CabinetDescription, onlyTheEnginesEmptyMicHeaderIsCutNotAStringHoldingTheSameBytes)
{
    auto s = minimalState();
    s.speaker = "[mic]\n\n[mic.a]";
    s.room = "line\n\"quoted\"";

    const auto text = State::writeToml (s);
    EXPECT_NE (text.find ("invert = false\n\n[mic.a]\n"), std::string::npos) << text;
    const auto read = State::readToml (text);
    ASSERT_TRUE (read.has_value()) << text;
    EXPECT_EQ (*read, s);
}

TEST (CabinetDescription, aNumberThatCannotBeWrittenGivesNoTextAtAll)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();

    const std::pair<const char*, std::function<void (State&)>> cases[] = {
        { "blend not a number", [nan] (State& s) { s.blend = nan; } },
        { "horn level not a number", [nan] (State& s) { s.horn_db = nan; } },
        { "x with more than 2^53 digits", [] (State& s) { s.micB.x = 1.0e13; } },
        { "infinite bell frequency", [infinity] (State& s) { s.eq.bells[0].hz = infinity; } },
        { "a string that is not UTF-8", [] (State& s) { s.speaker = "\xff"; } },
    };

    for (const auto& [what, spoil] : cases)
    {
        SCOPED_TRACE (what);
        auto s = minimalState();
        spoil (s);
        EXPECT_EQ (State::writeToml (s), "");
        EXPECT_TRUE (State::toTomlText (s).isEmpty());
    }

    // 2^53 digits still write; the next double above them does not.
    auto s = minimalState();
    s.eq.high_pass = 9007199254740992.0;
    EXPECT_NE (State::writeToml (s).find ("high_pass = 9007199254740992\n"), std::string::npos);
    s.eq.high_pass = 9007199254740994.0;
    EXPECT_EQ (State::writeToml (s), "");
}

TEST (CabinetDescription, equalityComparesEveryFieldNumerically)
{
    auto a = closedOneByTwelve();
    auto b = a;
    EXPECT_EQ (a, b);

    b.eq.bells[2].q = 1.01;
    EXPECT_NE (a, b);

    b = a;
    b.micB.model = "u87";
    EXPECT_NE (a, b);

    b = a;
    a.micA.y = 0.0;
    b.micA.y = -0.0;
    EXPECT_EQ (a, b);

    a.blend = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE (a, a);
}
