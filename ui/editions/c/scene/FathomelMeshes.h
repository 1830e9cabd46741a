#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The small meshes the sea floor's rocks and flora are instanced from, built on the CPU in a unit
// frame: y up, the foot at the origin, heights in units of the instance's size.
namespace kestruneamp::fathomel
{
inline constexpr int floraKinds = 5; // fans, bushes, anemones, kelp, polyps (the shader's uFloraKind)

// Vertex flags: how a flora vertex moves and shines in the flora shader.
inline constexpr double rigid = 0.0;
inline constexpr double sways = 1.0;
inline constexpr double tentacle = 2.0; // sways and closes when the craft comes near
inline constexpr double glows = 10.0;   // added for a glowing vertex

// Twelve floats a vertex in the flora shader's attribute order: position (3), normal (3), colour
// (3), texture coordinate (2), flag (1). Triangles are index triples.
struct FloraMesh
{
    static constexpr int stride = 12;
    std::vector<float> vertices;
    std::vector<std::uint16_t> indices;
};

// A flora kind's extent: the largest horizontal distance from the y axis, the largest depth below
// the foot and the largest height above it (both at least 0).
using FloraBounds = std::array<double, 3>;

using Vec3 = std::array<double, 3>;

// Grows one flora mesh in double precision; `finish` gives the shader's floats and 16-bit indices.
class MeshBuilder
{
public:
    int addVertex (const Vec3& position, const Vec3& normal, const Vec3& colour, double u, double v, double flag);
    // The triangles (a, b, c) and (a, c, d).
    void addQuad (int a, int b, int c, int d);
    // An open cone: an apex at height h over n rim vertices of radius r.
    void cone (int sides, double radius, double height, const Vec3& colour, double flag);
    // A strip of m segments from `from` to `to`, `side` across it, its width and colour blended
    // along it; the last two rows take `tipFlag`.
    void ribbon (int segments, const Vec3& side, const Vec3& from, const Vec3& to, double width0, double width1,
                 const Vec3& colour0, const Vec3& colour1, double flag, double tipFlag);
    // A tube of n sides through the points, with a radius, colour, texture v and flag per point.
    // The ends are open.
    void tube (const std::vector<Vec3>& points, const std::vector<double>& radii, const std::vector<Vec3>& colours,
               const std::vector<double>& vs, const std::vector<double>& flags, int sides);

    FloraMesh finish() const;

private:
    std::vector<double> vertices;
    std::vector<std::int32_t> indices;
};
} // namespace kestruneamp::fathomel
