#pragma once

#include "editions/d/walker/WalkerTables.h"

#include <array>
#include <cstdint>
#include <vector>

// Edition D's scene world: an endless mushroom forest on rolling moss hills, crossed by a
// two-legged walking machine. Nothing is loaded: every value follows from fixed seeds through the
// scenes' shared hash, so every run shows the same world. The world makes no GL call; the renderer
// (WalkerGl) reads it.
namespace kestruneamp::cindral
{
struct Point3
{
    double x = 0.0, y = 0.0, z = 0.0;
};

// One cell's mushroom. Positions are absolute metres; angles radians.
struct Mushroom
{
    double x = 0.0, z = 0.0;
    double size = 0.0;
    int shape = 0; // 0 .. 2
    int hue = 0;   // 0 .. 3
    double phase = 0.0;
    double rotation = 0.0;
    double lean = 0.0;
    double glow = 0.0;
    double stemRadius = 0.0;
    double collisionRadius = 0.0;
    double capRadius = 0.0;
    double capHeight = 0.0;
};

// The floats of one mushroom as the renderer uploads it: x, z, size, rotation (the shaders' aI0),
// then hue, phase, glow, lean (aI1).
inline constexpr int instanceFloats = 8;

struct WalkerLeg
{
    double side = -1.0;       // -1 left, +1 right
    double phaseOffset = 0.0; // 0 left, 1 right
    Point3 foot;              // absolute
    Point3 liftOff;           // absolute
    Point3 landing;           // absolute
    bool swinging = false;
    double liftHeight = 0.0;
    Point3 hip; // x and z relative to the eye, height absolute
    Point3 knee;
    Point3 drawnFoot;
};

// A puff where a foot landed (kind 0) or a spark from a cap (kind 1); the shaders draw 96
// particles of each.
struct Burst
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float start = -100.0f;
    float kind = 0.0f;
    float strength = 0.0f;
    float hue = 0.0f;
    float radius = 0.0f;
};

struct Footprint
{
    float x = 0.0f, z = 0.0f;
    float start = -100.0f;
    float radius = 0.0f;
};

// A place the walker had to turn away from: it counts as an obstacle shrinking over 180 s.
struct TurnMark
{
    double x = -1e9, z = -1e9, time = -1e9;
};

// The free distances along one heading.
struct Clearance
{
    double hard = 0.0; // before touching a stem
    double soft = 0.0; // before coming closer than the comfortable distance
};

// The free arcs (radians) along a turning circle to one side.
struct TurnArc
{
    double hard = 0.0;
    double soft = 0.0;
};

// The obstacles near the walker and the navigation's work arrays, sized once.
struct Obstacles
{
    static constexpr int capacity = 1024;
    static constexpr int candidates = 72; // headings 5 degrees apart

    Obstacles();

    // Per obstacle: mushrooms first (layer 1, then layer 2), then live turn marks.
    std::vector<double> x, z, radius, give, squeezable;
    // Per near entry: the offset from the reference point to the obstacle, its squared length, the
    // hard and soft radii, and which of them was shrunk because the reference point stood inside.
    std::vector<double> dx, dz, distance2, hard, soft;
    std::vector<std::uint8_t> shrunk; // bit 0 hard, bit 1 soft
    std::vector<int> near;            // obstacle indices
    std::vector<int> touching;        // near-entry indices
    int count = 0;                    // obstacles, marks included
    int mushrooms = 0;                // the mushrooms among them
    int nearCount = 0;
    int touchingCount = 0;
    bool valid = false;                    // the mushroom part is built for the cell below
    int cellX = 0, cellZ = 0;              // the 8 m cell it was built for
    TurnArc right, left;                   // for the current turn radius
    std::array<double, candidates> hardAt; // A
    std::array<double, candidates> softAt; // B
    std::array<double, candidates> score;  // S
};

// A mushroom the spark search found, with its place in the search order.
struct SparkCandidate
{
    double score = 0.0;
    int order = 0;
    Mushroom mushroom;
};

// The world record: generation (ground map and mips, detail map, mushrooms), motion (`step`) and
// obstacle steering (`chooseHeading`). GL thread (the drive's), or any one thread in tests; it
// takes no locks and, after construction and `build`, allocates nothing.
class WalkerWorld
{
public:
    WalkerWorld();

    // Makes the ground map with its mip chain and the detail map, applies the gait and stands the
    // walker on the ground (one step of length 0). Nothing when built already.
    void build();
    // Sets cadence, stride, speed and spores level from the gear and tempo at once; breath 0.
    void applyGait();
    // One frame of motion, 0 <= dt <= 0.05 s.
    void step (double dt);

    // The turn (radians, relative to the heading, in [-pi, pi)) that keeps clear of stems, caps at
    // cockpit height and turn marks, nearest the wanted one; sets the stride scale. Weight 1.5 for
    // the user's steering, 0.5 for wandering.
    double chooseHeading (double wantedTurn, double weight);
    // The hard and soft free distances along an absolute heading from the current reference point.
    Clearance clearanceAlong (double heading, double range) const;
    // The free arcs along a turning circle of radius `turnRadius` to one side (+1 right, -1 left).
    TurnArc turnArcs (double turnRadius, int side) const;

    // Whether a cell of a layer holds a mushroom; fills `out` when it does.
    bool mushroomAt (int layer, int cellX, int cellZ, Mushroom& out) const;
    // Ground height (m) and grove density (0 .. 1) at a world point, bilinear from the map's
    // first level; 0 and 1 before the world is built.
    double groundAt (double x, double z) const;
    double densityAt (double x, double z) const;
    // Moves every stored absolute position but the walker's own by (dx, dz).
    void shiftOrigin (double dx, double dz);

    // The maps, once built: ten levels of 4 floats a texel (512 x 512 down to 1 x 1) and the
    // 64 x 64 RGBA detail map.
    std::vector<std::vector<float>> groundLevels;
    std::vector<std::uint8_t> detailMap;

    bool built = false;
    double walkerX = 2033.0, walkerZ = 2125.0; // in [0, 8192)
    double heading = 0.0;                      // walks along (sin, -cos)
    double terrainPitch = 0.0, roll = 0.0, pitchBob = 0.0;
    double time = 0.0;
    double odometer = 0.0;
    double cadence = 0.62, stride = 2.9, speed = 1.798;
    double phase = 0.0; // steps taken
    double bob = 0.0, sway = 0.0;
    double eyeX = 2033.0, eyeZ = 2125.0, eyeHeight = 0.0;
    double bodyHeight = 0.0;
    double measuredSpeed = 1.798;
    double strideScale = 1.0; // 0.35 .. 1 from the clearance ahead
    double squeeze = 0.0;     // 0 .. 2 m
    double sporesLevel = 0.24, breath = 0.0, breathTarget = 0.0, hitFlash = 0.0, hitGlow = 0.0;
    double beats = 0.0;
    double tempo = 0.0; // beats per minute, 0 .. 300
    std::array<WalkerLeg, 2> legs;
    std::array<Burst, 24> bursts;
    int nextBurst = 0;
    std::array<Footprint, 12> footprints;
    int nextFootprint = 0;
    double lastFootfall = 0.0;
    int gear = 1; // 1 .. 3
    double steer = 0.0;
    double level = 0.0; // heard level, 0 .. 1
    double levelFollower = 0.0;
    double lastHit = -10.0;
    double turnRate = 0.0;
    double lastSteer = -10.0;
    double previousPhase = 0.0;
    double chosenHeading = 0.0;
    double stuckTime = 0.0, freeTime = 0.0;
    bool legsSet = false;
    bool squeezing = false;
    Obstacles obstacles;
    std::array<TurnMark, 8> turnMarks;
    int nextMark = 0;
    double lastMarkTime = -1e9;
    std::vector<SparkCandidate> sparkCandidates; // reserved once for the largest search

private:
    void makeMaps();
    double sampleLevel0 (double x, double z, int channel, double before) const;
    void sparkAttack (double strength);
    void placeLegs();
    void rebuildMushroomObstacles (int cellX, int cellZ);
    void measureNear (double referenceX, double referenceZ, bool withTouching);
};

// Clears the three shape arrays and appends the instance floats of every mushroom in a layer's
// window (window x window cells from the corner cell, rows of z outer) to the array of its shape.
void gatherMushrooms (const WalkerWorld& world, int layer, int cellX0, int cellZ0, std::array<std::vector<float>, 3>& byShape);

// A detail-map slope byte from the difference of the map's heights two texels apart: 128 for a
// flat one, limited to 1 .. 255, truncated between.
std::uint8_t detailSlopeByte (double difference) noexcept;

// An angle brought into [-pi, pi).
double wrapAngle (double angle) noexcept;

// The smooth step t^2 (3 - 2t) of a t in [0, 1].
constexpr double smoothstepOf (double t) noexcept
{
    return t * t * (3.0 - 2.0 * t);
}
} // namespace kestruneamp::cindral
