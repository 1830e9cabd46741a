#pragma once

#include <algorithm>
#include <array>

// The walker scene's fixed tables: the gait of each gear, the three layers of the mushroom forest
// and the three cap shapes. Shared by the world, its motion and the renderer's meshes.
namespace kestruneamp::cindral
{
// One gear's gait. With a host tempo the cadence follows the beat (beats per step times the tempo
// in beats per second); without one it is the free cadence.
struct Gait
{
    double beatsPerStep;
    double freeCadence; // steps per second
    double stride;      // metres per step, before the clearance ahead shortens it
    double sporesLevel; // how many of the drifting spores show, 0 .. 1
};

inline constexpr std::array<Gait, 3> gaits { {
    { 0.5, 0.62, 2.9, 0.24 },
    { 1.0, 1.0, 3.9, 0.32 },
    { 2.0, 1.5, 5.2, 0.42 },
} };

// The row of the gait tables for a gear, clamped to 1 .. 3.
constexpr int gaitIndex (int gear) noexcept
{
    return std::clamp (gear, 1, 3) - 1;
}

// One layer of the forest: a grid of cells, each holding at most one mushroom. Every layer's hash
// repeats after `period` cells, that is after 8192 m.
struct MushroomLayer
{
    double cellSize;  // metres
    int window;       // cells gathered for drawing, across and along
    double presence;  // the chance of a mushroom where the grove density is 1
    double sizeMin;   // metres
    double sizeMax;   // metres
    int ringSegments; // around each ring of its meshes
    int period;       // cells
};

inline constexpr std::array<MushroomLayer, 3> mushroomLayers { {
    { 2.0, 48, 0.5, 0.25, 1.05, 10, 4096 },            // small
    { 8.0, 28, 0.52, 2.0, 7.6, 18, 1024 },             // medium
    { 39.9609756097561, 14, 0.5, 9.0, 24.0, 26, 205 }, // giant
} };

inline constexpr double groundPeriod = 1024.0; // metres; the ground map repeats after it
inline constexpr int groundTexels = 512;       // across the ground period
inline constexpr double forestPeriod = 8192.0; // metres; the mushroom field repeats after it
inline constexpr int detailTexels = 64;        // across the tileable detail map
inline constexpr int groundLevelCount = 10;    // the ground map and its reductions down to 1 x 1

// A point of a cap profile: the radius as a share of the cap radius and the height offset added to
// the cap height factor (both then scaled by the mushroom's size).
struct ProfilePoint
{
    double radius;
    double height;
};

// One of the three cap shapes: the cap's height and radius as factors of the mushroom's size, the
// top profile from the rim to the centre, the underside from the rim to the stem, and the stem's
// radius factor.
struct CapShape
{
    double heightFactor;
    double radiusFactor;
    std::array<ProfilePoint, 6> top;
    std::array<ProfilePoint, 4> underside;
    double stemFactor;
};

// The cap shape of an index taken modulo 3 (callers pass 0 .. 2).
const CapShape& capShape (int kind) noexcept;
} // namespace kestruneamp::cindral
