#pragma once

#include "editions/b/world/QuorSky.h"

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

// The meshes the world's GL build makes once per context, and the probes that read the dashboard
// picture: the lumpy, flat-bottomed rocks, the ten procedural hardware models and the glass bounds
// and needle colour of the console. Plain triangle lists (no index list); no GL call.
namespace kestruneamp::quor
{
// Rocks: 6 floats a vertex (position, normal), fine (80 triangles) or coarse (20 triangles).
void buildRockMesh (std::vector<float>& out, bool fine);

// The vertex halfway between two vertices on the unit sphere, made and cached on first request.
using MidpointCache = std::map<int, int>;
int rockMidpoint (MidpointCache& cache, std::vector<Vec3>& vertices, int a, int b);

// A picture: straight RGBA bytes, row by row from the top.
struct GlassBounds
{
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0; // fractions of the width and height
    bool found = false;
};
// The bounds of every pixel that is not opaque, widened by a margin (pixels).
GlassBounds findGlass (std::span<const std::uint8_t> rgba, int width, int height, int margin) noexcept;

struct ProbeColour
{
    double red = 0.0, green = 0.0, blue = 0.0;
    bool found = false;
};
// The mean colour of the pixels whose centres lie within a disc (pixels).
ProbeColour probeColour (std::span<const std::uint8_t> rgba, int width, int height, double cx, double cy, double radius) noexcept;

// The hardware's materials and the flags of beams.
enum HardwareMaterial : int
{
    steel = 0,
    panel = 1,
    foil = 2,
    black = 3,
    dishWhite = 4,
    beacon = 5,
    workLight = 6,
    fabric = 7
};
enum BeamFlag : int
{
    mainMember = 0,
    lightMember = 1,
    beaconCap = 2
};

// 11 values a vertex while a model is built (position, face normal, across vector, material,
// flag), in double precision.
inline constexpr int hardwareVertexSize = 11;
using HardwareBuild = std::vector<double>;

void emitTriangle (HardwareBuild& mesh, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& normal, const Vec3& acrossA, const Vec3& acrossB, const Vec3& acrossC, int material,
                   int flag);
void addBeam (HardwareBuild& mesh, const Vec3& a, const Vec3& b, double width, int material = steel, int flag = mainMember);
void addBox (HardwareBuild& mesh, const Vec3& half, const Vec3& centre, int material, double yaw = 0.0);
void addFrustum (HardwareBuild& mesh, const Vec3& base, int sides, double bottomRadius, double height, int material, double topRadius);
void addDish (HardwareBuild& mesh, const Vec3& centre, const Vec3& axis, int segments, double radius, double depth);
void addDome (HardwareBuild& mesh, const Vec3& base, double radius, double height);
// A rover wheel of 14 segments across z, black.
void addWheel (HardwareBuild& mesh, double x, double side);

// The ten hardware models in kind order ("mast", "dish", "module", "lander", "station", "rover",
// "base", "tubebase", "observatory", "plant"): 11 floats a vertex, 3 vertices a triangle.
std::array<std::vector<float>, 10> hardwareMeshes();
} // namespace kestruneamp::quor
