#include "cabir/Vocabulary.h"

#include <utility>

namespace kestruneamp::device::Cabinets
{
namespace
{
using Box = Vocabulary::Box;
using Point = Vocabulary::Point;

enum Family : std::int32_t
{
    classic = 0,
    round = 1,
    plain = 2,
    neo = 3,
    light = 4,
};

constexpr Point none {};

// A box of the table; a horn or port at "none" is one the box does not have.
Box box (const char* id, Family family, float width, float height, float driverRadius, std::vector<Point> drivers,
         std::pair<bool, Point> horn, std::pair<bool, Point> port, const char* defaultMic)
{
    Box b;
    b.id = id;
    b.family = family;
    b.width = width;
    b.height = height;
    b.drivers = std::move (drivers);
    b.driverRadius = driverRadius;
    b.hasHorn = horn.first;
    b.horn = horn.second;
    b.hasPort = port.first;
    b.port = port.second;
    b.defaultMic = defaultMic;
    b.tall = b.id.ends_with ("-tall");
    return b;
}

std::pair<bool, Point> at (float x, float y)
{
    return { true, Point { x, y } };
}

const std::pair<bool, Point> absent { false, none };

Vocabulary makeBassVocabulary()
{
    Vocabulary v;
    v.boxes = {
        box ("1x15-classic", classic, 0.61f, 0.56f, 0.165f, { { 0.0f, 0.02f } }, at (0.22f, 0.2f), at (0.0f, -0.22f), "re20"),
        box ("2x10-classic-tall", classic, 0.33f, 0.61f, 0.105f, { { 0.0f, 0.14f }, { 0.0f, -0.14f } }, absent, absent, "md421"),
        box ("2x10-classic", classic, 0.61f, 0.46f, 0.105f, { { -0.14f, 0.0f }, { 0.14f, 0.0f } }, at (0.0f, 0.16f), absent, "md421"),
        box ("4x10-classic", classic, 0.61f, 0.66f, 0.105f,
             { { -0.145f, 0.145f }, { 0.145f, 0.145f }, { -0.145f, -0.145f }, { 0.145f, -0.145f } }, at (0.0f, 0.0f), absent, "md421"),
        box ("4x10-classic-tall", classic, 0.61f, 0.76f, 0.105f,
             { { -0.145f, 0.19f }, { 0.145f, 0.19f }, { -0.145f, -0.1f }, { 0.145f, -0.1f } }, at (0.0f, 0.045f), at (0.0f, -0.31f), "md421"),
        box ("6x10-classic", classic, 0.61f, 1.02f, 0.105f,
             { { -0.145f, 0.32f }, { 0.145f, 0.32f }, { -0.145f, 0.03f }, { 0.145f, 0.03f }, { -0.145f, -0.26f }, { 0.145f, -0.26f } },
             at (0.0f, 0.175f), at (0.0f, -0.45f), "md421"),
        box ("8x10-classic", classic, 0.66f, 1.22f, 0.105f,
             { { -0.15f, 0.42f }, { 0.15f, 0.42f }, { -0.15f, 0.14f }, { 0.15f, 0.14f }, { -0.15f, -0.14f }, { 0.15f, -0.14f }, { -0.15f, -0.42f }, { 0.15f, -0.42f } },
             at (0.0f, 0.565f), absent, "re20"),
        box ("1x12-round", round, 0.52f, 0.4f, 0.13f, { { 0.0f, 0.0f } }, at (0.17f, 0.08f), at (0.17f, -0.12f), "md421"),
        box ("1x15-round", round, 0.56f, 0.58f, 0.165f, { { 0.0f, -0.04f } }, at (0.18f, 0.19f), at (0.0f, -0.25f), "d112"),
        box ("2x10-round", round, 0.56f, 0.42f, 0.105f, { { -0.135f, -0.02f }, { 0.135f, -0.02f } }, at (0.0f, 0.13f), at (0.0f, -0.17f), "md421"),
        box ("2x12-round", round, 0.63f, 0.48f, 0.13f, { { -0.155f, -0.02f }, { 0.155f, -0.02f } }, at (0.0f, 0.16f), at (0.0f, -0.19f), "md421"),
        box ("4x10-round", round, 0.58f, 0.66f, 0.105f,
             { { -0.14f, 0.145f }, { 0.14f, 0.145f }, { -0.14f, -0.145f }, { 0.14f, -0.145f } }, at (0.0f, 0.0f), at (0.0f, -0.3f), "md421"),
        box ("8x8-round", round, 0.56f, 0.98f, 0.085f,
             { { -0.13f, 0.33f }, { 0.13f, 0.33f }, { -0.13f, 0.11f }, { 0.13f, 0.11f }, { -0.13f, -0.11f }, { 0.13f, -0.11f }, { -0.13f, -0.33f }, { 0.13f, -0.33f } },
             at (0.0f, 0.0f), at (0.0f, -0.45f), "md421"),
        box ("1x15-plain", plain, 0.6f, 0.66f, 0.165f, { { 0.0f, 0.03f } }, absent, absent, "d112"),
        box ("2x10-plain", plain, 0.6f, 0.4f, 0.105f, { { -0.14f, 0.0f }, { 0.14f, 0.0f } }, absent, absent, "md421"),
        box ("4x10-plain", plain, 0.64f, 0.64f, 0.105f,
             { { -0.15f, 0.15f }, { 0.15f, 0.15f }, { -0.15f, -0.15f }, { 0.15f, -0.15f } }, absent, absent, "md421"),
        box ("8x10-plain", plain, 0.64f, 1.24f, 0.105f,
             { { -0.15f, 0.43f }, { 0.15f, 0.43f }, { -0.15f, 0.145f }, { 0.15f, 0.145f }, { -0.15f, -0.145f }, { 0.15f, -0.145f }, { -0.15f, -0.43f }, { 0.15f, -0.43f } },
             absent, absent, "re20"),
        box ("4x10-neo", neo, 0.59f, 0.6f, 0.105f,
             { { -0.14f, 0.16f }, { 0.14f, 0.16f }, { -0.14f, -0.1f }, { 0.14f, -0.1f } }, at (0.0f, 0.03f), at (0.0f, -0.265f), "md421"),
        box ("2x10-neo", neo, 0.59f, 0.475f, 0.105f, { { -0.14f, -0.03f }, { 0.14f, -0.03f } }, at (0.0f, 0.16f), at (0.0f, -0.2f), "md421"),
        box ("1x15-neo", neo, 0.59f, 0.65f, 0.165f, { { 0.0f, -0.04f } }, at (0.0f, 0.23f), absent, "d112"),
        box ("4x6-neo", neo, 0.4f, 0.4f, 0.06f,
             { { -0.09f, 0.07f }, { 0.09f, 0.07f }, { -0.09f, -0.11f }, { 0.09f, -0.11f } }, at (0.0f, 0.165f), absent, "md421"),
        box ("2x12-neo", neo, 0.72f, 0.39f, 0.13f, { { -0.17f, -0.01f }, { 0.17f, -0.01f } }, at (0.0f, 0.14f), absent, "md421"),
        box ("1x12-light", light, 0.49f, 0.39f, 0.13f, { { -0.06f, -0.01f } }, at (0.17f, 0.1f), at (0.17f, -0.13f), "md421"),
        box ("1x15-light", light, 0.49f, 0.49f, 0.165f, { { 0.0f, -0.03f } }, at (0.17f, 0.19f), at (-0.17f, -0.21f), "d112"),
        box ("2x10-light", light, 0.49f, 0.53f, 0.105f, { { -0.11f, 0.12f }, { 0.11f, -0.11f } }, at (0.13f, 0.17f), at (-0.13f, -0.2f), "md421"),
        box ("2x12-light", light, 0.5f, 0.72f, 0.13f, { { 0.0f, 0.13f }, { 0.0f, -0.19f } }, at (0.0f, 0.31f), at (0.17f, -0.3f), "md421"),
        box ("4x10-light", light, 0.56f, 0.58f, 0.105f,
             { { -0.13f, 0.15f }, { 0.13f, 0.15f }, { -0.13f, -0.11f }, { 0.13f, -0.11f } }, at (0.0f, 0.02f), at (0.0f, -0.26f), "md421"),
        box ("2x15-light", light, 0.49f, 0.87f, 0.165f, { { 0.0f, 0.2f }, { 0.0f, -0.16f } }, at (0.0f, 0.4f), at (0.0f, -0.38f), "d112"),
    };

    // One group per family, each in box order.
    v.groups.resize (5);
    for (const auto& b : v.boxes)
        v.groups[static_cast<std::size_t> (b.family)].push_back (b.id);

    v.mics = { "md421", "sm57", "re20", "d112", "u87", "u47", "ribbon" };
    v.micLabels = { "MD421", "SM57", "RE20", "D112", "U87", "U47", "RIBB" };
    v.closedBoxes = { "2x10-classic-tall", "4x10-classic", "8x10-classic", "1x15-plain", "2x10-plain", "4x10-plain", "8x10-plain" };
    v.backs = { 0, 1, 2 };
    v.offersSpeakerTones = false;
    v.distanceScale = { 30.0f, 0.3f };
    v.sketchMargin = 3.0f;
    v.sketchGap = 3.0f;
    v.title = "BASS CAB";
    v.offersHelp = false;
    return v;
}
} // namespace

const Vocabulary& bassVocabulary()
{
    static const Vocabulary vocabulary = makeBassVocabulary();
    return vocabulary;
}
} // namespace kestruneamp::device::Cabinets
