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
// value.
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
};
} // namespace cabir
