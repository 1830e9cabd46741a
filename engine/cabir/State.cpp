#include "cabir/State.h"

#include "cabir/Vocabulary.h"
#include "cabir/toml/Toml.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cabir
{
namespace
{
using toml::Decimal;
using toml::Table;
using toml::Value;

constexpr double largestDigits = 9007199254740992.0; // 2^53

// The digits of v with the given places: round(|v| x 10^places) in doubles, halves away from
// zero, negated for a negative v; none when v is not a number or the digits pass 2^53.
std::optional<std::int64_t> digitsOf (double v, int places)
{
    double scale = 1.0;
    for (int i = 0; i < places; ++i)
        scale *= 10.0;

    const double scaled = std::fabs (v) * scale;
    if (std::isnan (v) || ! (scaled <= largestDigits))
        return std::nullopt;

    const auto digits = static_cast<std::int64_t> (std::round (scaled));
    return std::signbit (v) ? -digits : digits;
}

// Every negative back is the box's own, everything from 3 up is half open.
const char* backWord (std::int32_t back)
{
    constexpr const char* words[] = { "closed", "ported", "open", "half" };
    return back < 0 ? "own" : words[std::min (back, 3)];
}

// Builds the document; any number that cannot be written makes the whole write fail.
struct Writer
{
    bool failed = false;

    Value integer (double v)
    {
        const auto digits = digitsOf (v, 0);
        failed = failed || ! digits;
        return Value::integer (digits.value_or (0));
    }

    Value decimal (double v, int places)
    {
        const auto digits = digitsOf (v, places);
        failed = failed || ! digits;

        Decimal d;
        d.digits = digits.value_or (0);
        d.places = static_cast<std::uint8_t> (places);
        d.negativeZero = d.digits == 0 && std::signbit (v); // written as -0.000
        return Value::decimal (d);
    }

    Table mic (const State::Mic& m)
    {
        Table t;
        t.insert ("on", Value::boolean (m.on));
        if (! m.model.empty())
            t.insert ("model", Value::string (m.model));
        t.insert ("x", decimal (m.x, 3));
        t.insert ("y", decimal (m.y, 3));
        t.insert ("distance", decimal (m.distance, 3));
        t.insert ("angle", decimal (m.angle, 1));
        return t;
    }

    Table eq (const State::Eq& e)
    {
        Table t;
        t.insert ("on", Value::boolean (e.on));
        t.insert ("high_pass", integer (e.high_pass));
        t.insert ("low_pass", integer (e.low_pass));
        t.insert ("high_pass_slope", Value::integer (e.high_pass_slope));
        t.insert ("low_pass_slope", Value::integer (e.low_pass_slope));
        for (std::size_t i = 0; i < e.bells.size(); ++i)
        {
            Table bell;
            bell.insert ("hz", integer (e.bells[i].hz));
            bell.insert ("db", decimal (e.bells[i].db, 1));
            bell.insert ("q", decimal (e.bells[i].q, 2));
            t.insert ("bell" + std::to_string (i + 1), Value::table (std::move (bell)));
        }
        return t;
    }

    // The root's own keys, which the engine writes before any section.
    Table rootKeys (const State& s)
    {
        Table root;
        root.insert ("cabir", Value::integer (1));
        root.insert ("box", Value::string (s.box));

        root.insert ("back", Value::string (backWord (s.back)));
        if (! s.speaker.empty())
            root.insert ("speaker", Value::string (s.speaker));
        if (s.wall)
            root.insert ("wall", Value::boolean (true));
        if (! s.cone.empty())
            root.insert ("cone", Value::string (s.cone));
        if (! s.room.empty())
            root.insert ("room", Value::string (s.room));
        root.insert ("horn", Value::boolean (s.horn));
        root.insert ("horn_db", integer (s.horn_db));
        root.insert ("blend", decimal (s.blend, 3));
        root.insert ("align", Value::boolean (s.align));
        root.insert ("invert", Value::boolean (s.invert));
        return root;
    }

    Table document (Table root, const State& s)
    {
        Table mics;
        mics.insert ("a", Value::table (mic (s.micA)));
        auto b = mic (s.micB);
        b.insert ("shift", decimal (s.shift, 3));
        mics.insert ("b", Value::table (std::move (b)));
        root.insert ("mic", Value::table (std::move (mics)));

        if (! (s.eq == State::Eq {}))
            root.insert ("eq", Value::table (eq (s.eq)));
        return root;
    }
};

// The engine writes the microphone table as an empty [mic] section before [mic.a]; the text
// leaves that header out. The header follows the root's own lines, so a string value that happens
// to hold the same bytes is never cut.
void dropEmptyMicHeader (std::string& text, std::size_t rootLines)
{
    constexpr std::string_view header = "\n[mic]\n\n[mic.a]";
    if (text.compare (rootLines, header.size(), header) == 0)
        text.erase (rootLines + 1, 7);
}

void readMic (toml::Reader& parent, std::string_view key, State::Mic& mic, double* shift, std::vector<toml::Diagnostic>& diagnostics)
{
    const auto* table = parent.readTable (key);
    if (table == nullptr)
        return;

    toml::Reader r (*table, diagnostics, true, parent.pathOf (key));
    r.readBool ("on", mic.on);
    r.readString ("model", mic.model);
    r.readNumber ("x", mic.x, -1.5, 1.5);
    r.readNumber ("y", mic.y, -1.5, 1.5);
    r.readNumber ("distance", mic.distance, 0.001, 2.0);
    r.readNumber ("angle", mic.angle, 0.0, 90.0);
    if (shift != nullptr)
        r.readNumber ("shift", *shift, -2.0, 2.0);
    r.reportUnread();
}

void readEq (toml::Reader& root, State::Eq& eq, std::int64_t& highSlope, std::int64_t& lowSlope, std::vector<toml::Diagnostic>& diagnostics)
{
    const auto* table = root.readTable ("eq");
    if (table == nullptr)
        return;

    toml::Reader r (*table, diagnostics, true, "eq");
    r.readBool ("on", eq.on);
    r.readNumber ("high_pass", eq.high_pass, 0.0, 2000.0);
    r.readNumber ("low_pass", eq.low_pass, 0.0, 24000.0);
    r.readInteger ("high_pass_slope", highSlope, 6, 48);
    r.readInteger ("low_pass_slope", lowSlope, 6, 48);
    for (std::size_t i = 0; i < eq.bells.size(); ++i)
    {
        const auto key = "bell" + std::to_string (i + 1);
        const auto* bellTable = r.readTable (key);
        if (bellTable == nullptr)
            continue;

        toml::Reader bell (*bellTable, diagnostics, true, r.pathOf (key));
        bell.readNumber ("hz", eq.bells[i].hz, 20.0, 20000.0);
        bell.readNumber ("db", eq.bells[i].db, -24.0, 24.0);
        bell.readNumber ("q", eq.bells[i].q, 0.1, 20.0);
        bell.reportUnread();
    }
    r.reportUnread();
}

std::int32_t backOf (const std::string& word)
{
    if (word == "closed")
        return 0;
    if (word == "ported")
        return 1;
    if (word == "open")
        return 2;
    if (word == "half")
        return 3;
    return -1;
}

std::int32_t snappedSlope (std::int64_t slope)
{
    return slope < 9 ? 6 : slope < 18 ? 12
                       : slope < 36   ? 24
                                      : 48;
}
} // namespace

std::string State::writeToml (const State& state)
{
    Writer writer;
    auto root = writer.rootKeys (state);
    const auto rootLines = toml::write (root);
    const auto document = writer.document (std::move (root), state);
    if (writer.failed || ! rootLines)
        return {};

    auto text = toml::write (document);
    if (! text)
        return {};

    dropEmptyMicHeader (*text, rootLines->size());
    return std::move (*text);
}

std::optional<State> State::readToml (std::string_view text)
{
    const auto parsed = toml::parse (text);
    if (! parsed.ok())
        return std::nullopt;

    State s;
    std::string back = "own";
    std::int64_t version = 0, hornDb = 0, highSlope = 12, lowSlope = 12;
    std::vector<toml::Diagnostic> diagnostics;

    toml::Reader root (parsed.root, diagnostics, true, {});
    root.readInteger ("cabir", version, 1, 1, false);
    root.readString ("box", s.box, false);
    root.readString ("back", back);
    root.readString ("speaker", s.speaker);
    root.readString ("cone", s.cone);
    root.readString ("room", s.room);
    root.readBool ("wall", s.wall);
    root.readBool ("horn", s.horn);
    root.readBool ("align", s.align);
    root.readBool ("invert", s.invert);
    root.readInteger ("horn_db", hornDb, -12, 0);
    root.readNumber ("blend", s.blend, 0.0, 1.0);

    if (const auto* mics = root.readTable ("mic"))
    {
        toml::Reader r (*mics, diagnostics, true, "mic");
        readMic (r, "a", s.micA, nullptr, diagnostics);
        readMic (r, "b", s.micB, &s.shift, diagnostics);
        r.reportUnread();
    }
    readEq (root, s.eq, highSlope, lowSlope, diagnostics);
    root.reportUnread();

    const bool fatal = std::any_of (diagnostics.begin(), diagnostics.end(), [] (const toml::Diagnostic& d) { return d.isFatal(); });
    if (fatal || s.box.empty())
        return std::nullopt;

    s.back = backOf (back);
    s.horn_db = static_cast<double> (hornDb);
    s.eq.high_pass_slope = snappedSlope (highSlope);
    s.eq.low_pass_slope = snappedSlope (lowSlope);
    return s;
}

std::optional<State> State::parseValidated (std::string_view text)
{
    using namespace kestruneamp::device::Cabinets;

    auto state = readToml (text);
    if (! state)
        return std::nullopt;

    const std::vector<std::string>* mics = nullptr;
    if (hasBox (bassVocabulary().boxes, *state))
        mics = &bassVocabulary().mics;
    else if (hasBox (guitarVocabulary().boxes, *state))
        mics = &guitarVocabulary().mics;

    if (mics == nullptr || ! micAllowed (*mics, state->micA) || ! micAllowed (*mics, state->micB))
        return std::nullopt;
    return state;
}

bool State::micAllowed (const std::vector<std::string>& mics, const Mic& mic)
{
    return mic.model.empty() || std::find (mics.begin(), mics.end(), mic.model) != mics.end();
}

State::Parsed State::fromText (const char* text)
{
    const auto state = parseValidated (text == nullptr ? std::string_view() : std::string_view (text, std::strlen (text)));
    if (! state)
        return {};
    return { *state, true };
}

juce::String State::toTomlText (const State& state)
{
    const auto text = writeToml (state);
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}
} // namespace cabir
