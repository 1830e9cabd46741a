#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The pure functions of edition B's world that the drive, the generation and the scene share: the
// closed road loop and its arc length, the nearest loop point, the three noise generators the maps
// are made from and the CPU's terrain and ground height. The heights are the shaders' own, in
// double precision on the maps as the world stores them, so that whatever the CPU places stands on
// the ground the GPU draws.
namespace kestruneamp::quor
{
struct QuorWorld;

// The loop's centre; world code works on the plane x, z in metres around it.
inline constexpr double loopCentreX = 24520.0;
inline constexpr double loopCentreZ = 24680.0;

// The road map's and the feature map's squares.
inline constexpr double roadMapCornerX = 22920.0;
inline constexpr double roadMapCornerZ = 23080.0;
inline constexpr double roadMapSide = 3200.0;
inline constexpr double featureCornerX = 22120.0;
inline constexpr double featureCornerZ = 22280.0;
inline constexpr double featureCell = 4.6875;
inline constexpr int featureSize = 1024;
inline constexpr int mapSize = 256;
inline constexpr int roadProfileSize = 2048;

// x²(3 − 2x) of x clamped to [0, 1]; a value that is not a number stays one.
double smoothstep (double x) noexcept;
// Clamps keeping not-a-number.
double clampKeep (double x, double lo, double hi) noexcept;

// The nearest value a 16-bit half float holds (ties toward +∞, 2^-24 steps below 2^-14, ±65504,
// NaN kept), as a float: the maps are handed to the GPU as halves.
float halfRound (double value) noexcept;

struct LoopRadius
{
    double r, dr;
};
LoopRadius loopRadius (double theta) noexcept;

struct Vec2
{
    double x, z;
};

// The loop point at angle θ, its tangent and its unit side normal (to the right of travel, toward
// the inside of the loop).
Vec2 loopPointAtAngle (double theta) noexcept;
Vec2 loopTangentAtAngle (double theta) noexcept;
Vec2 loopNormalAtAngle (double theta) noexcept;
// The loop point at an arc length (wrapped) plus a signed offset along its side normal.
Vec2 offsetLoopPoint (double arc, double offset);

inline constexpr int loopArcSteps = 8192;
// 8193 cumulative polyline lengths around the loop, made once per process (thread-safe).
const std::array<double, loopArcSteps + 1>& loopArcTable();
double loopLength();
// The loop angle at an arc length (any value: wrapped onto the loop).
double loopAngleAt (double s);
// s taken into [0, Λ).
double wrapArc (double s);

struct NearestLoopPoint
{
    double arc, distance;
};
NearestLoopPoint nearestLoopPoint (double x, double z);

// The road distance computed exactly (not from the road map): positive inside the loop.
double exactRoadDistance (double x, double z) noexcept;

using Grid = std::vector<float>; // 256 × 256, row-major

// A tiling fractal by midpoint displacement, not normalised.
Grid diamondSquare (std::uint32_t seed, double roughness);
// diamondSquare smeared `passes` times and normalised to [0, 1].
Grid fractalMap (std::uint32_t seed, int passes, double roughness);
// A tiling value noise in [0, 1).
double valueNoise (double u, double v, double periodU, double periodV, std::uint32_t seed) noexcept;

struct CalderaField
{
    double height, weight, push;
};
struct FeatureSample
{
    double flowLevel, freshness, red, frost;
};
struct RoadSample
{
    double distance, height;
};

// Samples of the world's maps, bilinear in double precision as the shaders read them.
std::array<double, 4> sampleBaseMap (const QuorWorld& world, double p, double q) noexcept;
RoadSample sampleRoadMap (const QuorWorld& world, double x, double z) noexcept;
FeatureSample featureAt (const QuorWorld& world, double x, double z) noexcept;
CalderaField calderaFieldAt (const QuorWorld& world, double x, double z) noexcept;
double terrainHeight (const QuorWorld& world, double x, double z, double roadDistance) noexcept;
// The graded track within 6.5 m of the centreline, its edge dip, the terrain from 45 m on.
double groundHeight (const QuorWorld& world, double x, double z) noexcept;

// The generation's base samples: channel c at scale 2400 and at scale 300.
double baseAt2400 (const QuorWorld& world, double x, double z, int channel) noexcept;
double baseAt300 (const QuorWorld& world, double x, double z, int channel) noexcept;
// The shaders' "plain" term, rounded to single precision.
double plainHeight (const QuorWorld& world, double x, double z) noexcept;
double mesaField (const QuorWorld& world, double x, double z) noexcept;
} // namespace kestruneamp::quor
