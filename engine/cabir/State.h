#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cabir
{
// One drawn cabinet: the box and its back, speaker, cone and room, the horn, two microphones and
// how they are mixed, and an output EQ. It is what a synthesis request carries and what a cabinet
// preset holds; as text (writeToml) it is how the plug-in state remembers a drawn cabinet. A plain
// value; the functions are pure apart from reading the two vocabularies, so any thread may use them.
struct State
{
    struct Mic
    {
        bool on = true;
        std::string model; // a microphone of the box's vocabulary; empty: none chosen
        double x = -0.3;   // across the baffle from the first driver's centre, in driver radii
        double y = 0.0;
        double distance = 0.05; // metres in front of the baffle
        double angle = 0.0;     // degrees off axis

        bool operator== (const Mic&) const = default;
    };

    struct Bell
    {
        double hz = 1000.0;
        double db = 0.0;
        double q = 1.0;

        bool operator== (const Bell&) const = default;
    };

    struct Eq
    {
        bool on = false;
        double high_pass = 0.0;            // Hz; 0: none
        double low_pass = 0.0;             // Hz; 0: none
        std::int32_t high_pass_slope = 12; // dB per octave: 6, 12, 24 or 48 after reading
        std::int32_t low_pass_slope = 12;
        std::array<Bell, 3> bells { Bell { 250.0, 0.0, 1.0 }, Bell { 800.0, 0.0, 1.0 }, Bell { 3500.0, 0.0, 1.0 } };

        bool operator== (const Eq&) const = default;
    };

    struct Parsed;

    std::string box;        // a box of a cabinet vocabulary
    std::int32_t back = -1; // -1 the box's own, 0 closed, 1 ported, 2 open, 3 half
    std::string speaker;    // empty: the box's own
    bool wall = false;      // the cabinet stands against a wall
    std::string cone;       // empty: the speaker's own
    std::string room;       // empty: none
    bool horn = true;
    double horn_db = 0.0;
    Mic micA;
    Mic micB { false, "u87", 0.4, 0.0, 0.25, 0.0 };
    double blend = 0.5;  // share of microphone B, 0..1
    bool align = true;   // time-align the two microphones
    bool invert = false; // invert microphone B
    double shift = 0.0;  // extra delay of microphone B, ms (negative: A later)
    Eq eq;

    // Field by field; doubles compare numerically, so a NaN never equals and -0 equals +0.
    bool operator== (const State&) const = default;

    // The text form, UTF-8; empty when a number is not finite enough to write (NaN, or more
    // digits than 2^53) or a string is refused by the text engine.
    static std::string writeToml (const State& state);

    // The description a text holds, with the default for every key it leaves out; none for a text
    // that does not parse, misses a required key, has a value of the wrong type or out of range,
    // or an empty box. Stray keys are ignored. No vocabulary check.
    static std::optional<State> readToml (std::string_view text);

    // readToml, then the box must be in the bass or the guitar vocabulary and both microphones
    // allowed by it. The only reader the rest of the system uses.
    static std::optional<State> parseValidated (std::string_view text);

    // Whether the microphone names no model or one of the names.
    static bool micAllowed (const std::vector<std::string>& mics, const Mic& mic);

    // parseValidated of a zero-terminated UTF-8 text (null reads as empty): the description and
    // true, or the default description and false.
    static Parsed fromText (const char* text);

    // writeToml as a juce::String.
    static juce::String toTomlText (const State& state);
};

// What fromText gives: the description, and whether the text was a valid one.
struct State::Parsed
{
    State state;
    bool ok = false;
};
} // namespace cabir
