#include "cabir/Vocabulary.h"

#include <utility>

namespace kestruneamp::device::Cabinets
{
namespace
{
using Box = Vocabulary::Box;
using Point = Vocabulary::Point;

// A guitar box: family 0, no horn, no port, the SM57 in front of it.
Box box (const char* id, float width, float height, float driverRadius, std::vector<Point> drivers, const char* tone)
{
    Box b;
    b.id = id;
    b.width = width;
    b.height = height;
    b.drivers = std::move (drivers);
    b.driverRadius = driverRadius;
    b.defaultMic = "sm57";
    b.defaultSpeaker = tone;
    return b;
}

// The cabinet panel's help: note lines, then one section per "?" spot; the lines of a paragraph
// join when shown.
constexpr const char* helpText =
    "# Help of the guitar cabinet panel: one [key] section per \"?\" spot.\n"
    "# Lines starting with # are notes and are not shown; a blank line starts a paragraph.\n"
    "\n"
    "[comb]\n"
    "When two mics hear one speaker from different distances, their signals arrive a fraction of a millisecond apart.\n"
    "Where they meet out of phase they cancel, leaving a row of notches: a comb.\n"
    "\n"
    "On a guitar cab a comb does two different things. Below about 2 kHz it hurts: palm mutes and chugs go thin and loose.\n"
    "Higher up it is a classic tone tool. Engineers nudge the second mic so the pair notches out fizz or adds a phase colour\n"
    "that EQ can't quite copy.\n"
    "\n"
    "Kestrune Guitar Cab Builder follows that split. Below 2 kHz the pair may cancel by at most 3 dB. From 2 to 12 kHz it may\n"
    "cancel by up to 6 dB before the response line turns red. FIND BEST POSITION judges by the same rule, and ALIGN, on by\n"
    "default, lines the two mics up in time. Some metal, modern metal and hard rock presets keep a light comb in the top on\n"
    "purpose.\n";

Vocabulary makeGuitarVocabulary()
{
    Vocabulary v;
    v.boxes = {
        box ("4x12-closed", 0.76f, 0.76f, 0.125f, { { -0.185f, 0.185f }, { 0.185f, 0.185f }, { -0.185f, -0.185f }, { 0.185f, -0.185f } }, "mid"),
        box ("2x12-vertical", 0.545f, 0.70f, 0.125f, { { 0.0f, 0.165f }, { 0.0f, -0.165f } }, "dark"),
        box ("2x12-open", 0.70f, 0.50f, 0.125f, { { -0.17f, 0.0f }, { 0.17f, 0.0f } }, "bright"),
        box ("1x12-open", 0.60f, 0.48f, 0.125f, { { 0.0f, -0.02f } }, "dark"),
        box ("4x10-open", 0.62f, 0.62f, 0.105f, { { -0.145f, 0.145f }, { 0.145f, 0.145f }, { -0.145f, -0.145f }, { 0.145f, -0.145f } }, "snap"),
        box ("2x10-open", 0.60f, 0.46f, 0.105f, { { -0.14f, 0.0f }, { 0.14f, 0.0f } }, "snap"),
        box ("1x10-open", 0.46f, 0.40f, 0.105f, { { 0.0f, 0.0f } }, "snap"),
    };
    v.groups = { { "4x12-closed" }, { "2x12-vertical", "1x10-open" }, { "2x12-open", "2x10-open" }, { "4x10-open", "1x12-open" } };
    v.mics = { "sm57", "e906", "md421", "re20", "u87", "ribbon" };
    v.micLabels = { "SM57", "E906", "MD421", "RE20", "U87", "RIBB" };
    v.closedBoxes = { "4x12-closed" };
    v.openBoxes = { "2x12-open", "1x12-open", "4x10-open", "2x10-open", "1x10-open" };
    v.speakers = { "mid", "bright", "dark", "scoop", "flat", "snap" };
    v.speakerLabels = { "MID", "BRIGHT", "DARK", "SCOOP", "FLAT", "SNAP" };
    v.halfBoxes = { "2x12-vertical" };
    v.backs = { 0, 3, 2, 1 };
    v.offersSpeakerTones = true;
    v.cone = "paper";
    v.distanceScale = { 30.0f, 0.3f };
    v.sketchMargin = 7.0f;
    v.sketchGap = 6.0f;
    v.title = "GUITAR CAB";
    v.help = helpText;
    v.offersHelp = true;
    return v;
}
} // namespace

const Vocabulary& guitarVocabulary()
{
    static const Vocabulary vocabulary = makeGuitarVocabulary();
    return vocabulary;
}
} // namespace kestruneamp::device::Cabinets
