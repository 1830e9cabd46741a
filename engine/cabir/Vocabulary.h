#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cabir
{
struct State;
}

namespace kestruneamp::device::Cabinets
{
// What the cabinet descriptions of one amp kind may name: the boxes with their drawing geometry,
// the microphones, the speaker tones and the backs, and the cabinet panel's title and help text.
// One instance per kind (bassVocabulary, guitarVocabulary), built once and read-only afterwards,
// so any thread may read it. An index into a list is the identity the panels use.
struct Vocabulary
{
    struct Point
    {
        float x = 0.0f; // metres from the box front's centre, to the right
        float y = 0.0f; // metres, upward
    };

    struct Box
    {
        std::string id;          // the name a description gives its box
        std::int32_t family = 0; // drawing family: 0 classic, 1 round, 2 plain, 3 neo, 4 light (bass)
        float width = 0.0f;      // outer size of the box front, metres
        float height = 0.0f;
        std::vector<Point> drivers; // one centre per driver
        float driverRadius = 0.0f;  // metres; also gives the nominal size in the box's label
        bool hasHorn = false;
        Point horn;
        bool hasPort = false; // a port of its own
        Point port;
        std::string defaultMic;     // used when a microphone of the description names none
        bool tall = false;          // drawn as a tall variant of its size ("-tall" in its id)
        std::string defaultSpeaker; // the speaker tone the box comes with; empty for bass boxes
    };

    struct Size
    {
        float width = 0.0f;
        float height = 0.0f;
    };

    std::vector<Box> boxes;
    std::vector<std::vector<std::string>> groups; // box ids as the panel groups them
    std::vector<std::string> mics;
    std::vector<std::string> micLabels;   // one short label per microphone
    std::vector<std::string> closedBoxes; // box ids whose own back is closed
    std::vector<std::string> openBoxes;   // ... open
    std::vector<std::string> speakers;    // speaker-tone ids
    std::vector<std::string> speakerLabels;
    std::vector<std::string> halfBoxes;    // box ids whose own back is half open
    std::vector<std::int32_t> backs;       // back codes of cabir::State the panel offers
    bool offersSpeakerTones = false;       // the panel shows a speaker-tone choice
    std::string cone;                      // the cone the panel shows; empty: none
    std::array<float, 2> distanceScale {}; // the microphone-distance scale's top: in centimetres and in metres
    std::vector<std::string> rooms;
    std::vector<std::string> roomLabels;
    float sketchMargin = 0.0f; // the drawn box's margin and the gap between its labels, pixels
    float sketchGap = 0.0f;
    std::string title;
    std::string help;        // note lines (#), then one [key] section per "?" spot of the panel
    bool offersHelp = false; // the panel shows its "?" spots

    // The position of the box whose id equals the text byte for byte, or -1.
    int boxIndex (std::string_view id) const;

    // The back the box has by itself, as cabir::State numbers backs: 0 closed, 2 open, 3 half,
    // else 1 ported (whether or not the box has a port of its own).
    std::int32_t ownBack (const Box& box) const;

    // The largest width and the largest height over all boxes, each on its own.
    Size maxBoxSize() const;
};

// Whether a box of the list bears the description's box name, byte for byte.
bool hasBox (const std::vector<Vocabulary::Box>& boxes, const cabir::State& state);

// The two vocabularies, each built on its first call (any thread) and kept for the process.
const Vocabulary& bassVocabulary();
const Vocabulary& guitarVocabulary();
} // namespace kestruneamp::device::Cabinets
