#pragma once

#include "editions/c/scene/FathomelMeshes.h"

#include <array>
#include <cstdint>
#include <vector>

// Edition C's scene world: a sea floor of sand, ripples, dunes, rocks and flora under drifting
// jellies, crossed by a small craft. Nothing is loaded and nothing is random: every value is the
// scenes' shared hash of an index and a fixed salt, so every start, instance and still shows the
// same world. The world makes no GL call; the renderer (FathomelGl) uploads and draws it.
//
// Units: metres, seconds, radians; the floor is the (x, z) plane with y up; forward at heading psi
// is (sin psi, -cos psi).
namespace kestruneamp::fathomel
{
// The world position wraps here: a common multiple of the height layers' 420, 96 and 27 m tiles
// and of the jellies' 120 m tile, so the floor is seamless across it.
inline constexpr double worldPeriod = 30240.0;
// The side of the three world textures.
inline constexpr int mapSide = 256;
inline constexpr int mapTexels = mapSide * mapSide;
inline constexpr int jellyCount = 120;
inline constexpr double degree = 0.017453292519943295; // radians

// Value noise over a tileable lattice: `period` cells across [0, 1), `octaves` octaves each twice
// as fine with gain `gain` and the seed moved on by 7919. Tiles with period 1 in x and y.
double tileNoise (int period, int octaves, std::uint32_t seed, double x, double y, double gain);

// The borders between the cells of a tileable cellular pattern of `period` cells across: 1 along
// the borders, 0 inside the cells. Fills `out` with 256 x 256 values, rows first.
void cellEdges (int period, std::uint32_t seed, std::vector<float>& out);

// The detail texture's slope byte between a ripple texel's two neighbours (the ripple map runs 0
// .. 1): 128 where it is flat, 1 .. 255, never 0.
std::uint8_t rippleSlopeByte (float next, float previous);

// The per-channel minima (R, G, B, A) then maxima of the height texture around a spot.
using HeightBounds = std::array<double, 8>;

class FathomelWorld
{
public:
    // The dashboard's coverage in blocks of its picture, row-major from the top: 1 covered (opaque
    // here and for `coveredReach` pixels around), 2 bare glass (clear here and for `bareReach`
    // around), 0 mixed. An empty mask has no columns, rows or classes.
    struct PanelMask
    {
        int columns = 0, rows = 0;
        int blockSize = 8;
        int coveredReach = 24;
        int bareReach = 8;
        int pictureWidth = 0, pictureHeight = 0;
        std::vector<std::uint8_t> classes;
    };

    // One drifting jellyfish.
    struct Jelly
    {
        double tileX = 0.0, tileZ = 0.0; // place in the 120 m jelly tile
        double hover = 0.0;              // bell height above the floor
        double size = 0.0;               // bell scale
        std::array<double, 3> body {};   // RGB
        std::array<double, 3> glow {};   // RGB
        double pulseRate = 0.0;          // radians of pulse phase a second
        double phase = 0.0;
        std::array<double, 3> axis { 0.0, 1.0, 0.0 }; // unit, mostly up
        double tendril = 0.0;                         // tendril length factor
        double curious = 0.0;                         // 1 for jellies that come to the glass while parked
        bool big = false;
        double visitAhead = 0.0, visitSide = 0.0, visitRise = 0.0; // the point a curious jelly swims to, camera frame
        double driftX = 0.0, driftZ = 0.0;                         // m/s
        // Kept by the renderer: the place relative to the camera (3), its distance, the drawn axis (3).
        std::array<double, 7> runtime { 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0 };
        int index = 0; // 0 .. 119
    };

    // Makes the three textures and the jellies, once; nothing when generated already.
    void generate();
    // The floor's height at a world position; 0 before generation.
    double heightAt (double x, double z) const;
    // The height texture's channel bounds over the 4 x 4 texels around texture coordinate (u, v),
    // wrapping at the edges.
    HeightBounds heightBounds (double u, double v) const;

    // The meshes the renderer instances over the floor's cells, in a unit frame (y up, the foot at
    // the origin): a lumpy rock (240 vertices of position and flat normal), the five flora kinds
    // (fans, bushes, anemones, kelp, polyps) and their size bounds, computed once per process.
    static std::vector<float> rockMesh (std::uint32_t seed);
    static std::array<FloraMesh, floraKinds> floraMeshes();
    static const std::array<FloraBounds, floraKinds>& floraBounds();

    bool generated = false;
    std::vector<float> heightMap;         // RGBA32F, 256 x 256; rows follow z, columns x
    std::vector<std::uint8_t> detailMap;  // RGBA8 sand ripples
    std::vector<std::uint8_t> causticMap; // RGBA8 light patterns
    double causticGain = 1.0;             // 1 / (mean red map x mean green map)
    double x = 1200.0, z = 800.0;         // camera on the floor, each in [0, 30240)
    double heading = 0.35;                // psi
    double pitch = -3.5 * degree;         // negative looks down
    double altitude = 0.0;                // camera height; 0 until placed
    double odometer = 0.0;                // metres travelled
    double clock = 0.0;                   // seconds of travel
    double speed = 1.6;                   // m/s
    double parkedBlend = 0.0;             // 0 .. 1, follows the parked state
    std::array<double, 9> phases {};      // scrolling offsets, each within +-4096
    double lastStep = 0.0;                // the last advance's time step
    double basePitch = 0.0;               // rest pitch before the terrain term
    bool visitorActive = false;
    int visitorNumber = -1;
    double visitorX = 0.0, visitorAltitude = 0.0, visitorZ = 0.0;
    std::array<double, 2> visitorDirection { 1.0, 0.0 }; // (cos, sin) of its travel on the floor
    double visitorSpeed = 0.0, visitorCruise = 0.0, visitorHover = 0.0;
    double visitorAge = 0.0;
    double visitorDistance = 1e9; // from the camera at the last step
    double visitorVisibility = 0.0;
    double laggedHeading = 0.35; // the heading followed with a 3.5 s lag
    double attackAge = 10000.0;  // seconds since the last attack
    double attackStrength = 0.0; // up to 1
    std::vector<Jelly> jellies;  // 120 once generated
};
} // namespace kestruneamp::fathomel
