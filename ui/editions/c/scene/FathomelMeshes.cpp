#include "editions/c/scene/FathomelMeshes.h"

#include "editions/c/scene/FathomelMath.h"
#include "editions/c/scene/FathomelWorld.h"

#include <cmath>
#include <utility>

namespace kestruneamp::fathomel
{
namespace
{
constexpr double twoPi = 6.283185307179586;

Vec3 operator+ (const Vec3& a, const Vec3& b)
{
    return { a[0] + b[0], a[1] + b[1], a[2] + b[2] };
}

Vec3 operator- (const Vec3& a, const Vec3& b)
{
    return { a[0] - b[0], a[1] - b[1], a[2] - b[2] };
}

Vec3 operator* (double s, const Vec3& a)
{
    return { s * a[0], s * a[1], s * a[2] };
}

Vec3 cross (const Vec3& a, const Vec3& b)
{
    return { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
}

// The unit vector of a; a itself when its length is 0.
Vec3 unit (const Vec3& a)
{
    const double length = std::sqrt (a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    return (length > 0.0 ? 1.0 / length : 1.0) * a;
}

Vec3 mix (const Vec3& a, const Vec3& b, double t)
{
    return a + t * (b - a);
}

// The icosahedron split once: 42 unit vertices and 80 faces.
struct Sphere
{
    std::vector<Vec3> vertices;
    std::vector<std::array<int, 3>> faces;
};

Sphere splitIcosahedron()
{
    constexpr double phi = 1.618033988749895;
    Sphere sphere;
    for (const Vec3& v : { Vec3 { -1, phi, 0 }, Vec3 { 1, phi, 0 }, Vec3 { -1, -phi, 0 }, Vec3 { 1, -phi, 0 }, Vec3 { 0, -1, phi },
                           Vec3 { 0, 1, phi }, Vec3 { 0, -1, -phi }, Vec3 { 0, 1, -phi }, Vec3 { phi, 0, -1 }, Vec3 { phi, 0, 1 },
                           Vec3 { -phi, 0, -1 }, Vec3 { -phi, 0, 1 } })
        sphere.vertices.push_back (unit (v));
    constexpr int faces[20][3] = { { 0, 11, 5 }, { 0, 5, 1 }, { 0, 1, 7 }, { 0, 7, 10 }, { 0, 10, 11 }, { 1, 5, 9 }, { 5, 11, 4 }, { 11, 10, 2 }, { 10, 7, 6 }, { 7, 1, 8 }, { 3, 9, 4 }, { 3, 4, 2 }, { 3, 2, 6 }, { 3, 6, 8 }, { 3, 8, 9 }, { 4, 9, 5 }, { 2, 4, 11 }, { 6, 2, 10 }, { 8, 6, 7 }, { 9, 8, 1 } };
    std::vector<std::pair<int, int>> midpoints; // edge key, vertex
    const auto midpoint = [&] (int a, int b) {
        const int key = std::min (a, b) * 4096 + std::max (a, b);
        for (const auto& [k, index] : midpoints)
            if (k == key)
                return index;
        const auto& va = sphere.vertices[static_cast<std::size_t> (a)];
        const auto& vb = sphere.vertices[static_cast<std::size_t> (b)];
        sphere.vertices.push_back (unit (0.5 * (va + vb)));
        const int index = static_cast<int> (sphere.vertices.size()) - 1;
        midpoints.emplace_back (key, index);
        return index;
    };
    for (const auto& f : faces)
    {
        const int a = f[0], b = f[1], c = f[2];
        const int ab = midpoint (a, b), bc = midpoint (b, c), ca = midpoint (c, a);
        sphere.faces.push_back ({ a, ab, ca });
        sphere.faces.push_back ({ b, bc, ab });
        sphere.faces.push_back ({ c, ca, bc });
        sphere.faces.push_back ({ ab, bc, ca });
    }
    return sphere;
}

// The fans: a 9 x 9 grid cupping as it rises.
FloraMesh fans()
{
    MeshBuilder m;
    constexpr double pi = 3.141592653589793;
    for (int r = 0; r <= 8; ++r)
        for (int c = 0; c <= 8; ++c)
        {
            const double x = c / 8.0 - 0.5, y = r / 8.0;
            m.addVertex ({ x, y, 0.06 * std::sin (pi * x) * y }, { 0, 0, 1 }, { 0.55, 0.22, 0.68 }, c / 8.0, r / 8.0, sways);
        }
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            m.addQuad (r * 9 + c, r * 9 + c + 1, (r + 1) * 9 + c + 1, (r + 1) * 9 + c);
    return m.finish();
}

FloraMesh bushes()
{
    MeshBuilder m;
    const Vec3 bark { 0.85, 0.45, 0.18 }, tip { 1.0, 0.72, 0.32 };
    m.tube ({ { 0, 0, 0 }, { 0, 0.3, 0 } }, { 0.07, 0.05 }, { bark, bark }, { 0, 1 }, { rigid, rigid }, 4);
    for (std::uint32_t j = 0; j < 7; ++j)
    {
        const std::uint32_t k = (j + 1) * 0x9E3779B1u;
        const double phi = twoPi * j / 7.0 + 0.4 * saltedUnit (k, 0x8EF01142);
        const double e = 0.55 + 0.35 * saltedUnit (k, 0x6777BF28);
        const double length = 0.55 + 0.2 * saltedUnit (k, 0x6E230E06);
        const Vec3 p0 { 0, 0.28, 0 };
        const Vec3 p1 = p0 + 0.5 * length * Vec3 { std::cos (e) * std::cos (phi), std::sin (e), std::cos (e) * std::sin (phi) };
        const Vec3 p2 = p0 + length * Vec3 { std::cos (e) * std::cos (phi), 1.1 * std::sin (e), std::cos (e) * std::sin (phi) };
        m.tube ({ p0, p1, p2 }, { 0.045, 0.03, 0.012 }, { bark, bark, tip }, { 0, 0.5, 1.0 }, { sways, sways, sways + glows }, 3);
        for (const double turn : { -0.9, 0.9 })
        {
            const double twigPhi = phi + turn, twigE = e + 0.3;
            const Vec3 end = p1 + 0.28 * Vec3 { std::cos (twigE) * std::cos (twigPhi), std::sin (twigE), std::cos (twigE) * std::sin (twigPhi) };
            m.tube ({ p1, end }, { 0.025, 0.01 }, { bark, tip }, { 0, 1 }, { sways, sways + glows }, 3);
        }
    }
    return m.finish();
}

FloraMesh anemones()
{
    MeshBuilder m;
    m.cone (8, 0.32, 0.14, { 0.18, 0.46, 0.46 }, rigid);
    for (std::uint32_t j = 0; j < 14; ++j)
    {
        const std::uint32_t k = (j + 1) * 0x9E3779B1u;
        const double theta = twoPi * j / 14.0 + 0.2 * saltedUnit (k, 0x517719EB);
        const double e = 0.75 + 0.5 * saltedUnit (k, 0x9A4DCD8F);
        const double rho = 0.08 + 0.16 * saltedUnit (k, 0xF117DADF);
        const double length = 0.6 + 0.3 * saltedUnit (k, 0xCCF25677);
        const double c = std::cos (theta), s = std::sin (theta);
        m.ribbon (5, { -s, 0, c }, { rho * c, 0.12, rho * s },
                  { rho * c + length * std::cos (e) * c, 0.12 + length * std::sin (e), rho * s + length * std::cos (e) * s }, 0.07, 0.025,
                  { 0.5, 0.28, 0.78 }, { 0.95, 0.5, 0.85 }, tentacle, tentacle + glows);
    }
    return m.finish();
}

FloraMesh kelp()
{
    MeshBuilder m;
    m.ribbon (8, { 1, 0, 0 }, { 0, 0, 0 }, { 0, 1, 0 }, 0.085, 0.045, { 0.42, 0.66, 0.72 }, { 0.55, 0.78, 0.82 }, sways, sways);
    return m.finish();
}

FloraMesh polyps()
{
    MeshBuilder m;
    m.cone (6, 0.09, 0.12, { 0.35, 1.0, 0.9 }, rigid + glows);
    return m.finish();
}
} // namespace

int MeshBuilder::addVertex (const Vec3& position, const Vec3& normal, const Vec3& colour, double u, double v, double flag)
{
    const int index = static_cast<int> (vertices.size() / FloraMesh::stride);
    vertices.insert (vertices.end(), { position[0], position[1], position[2], normal[0], normal[1], normal[2], colour[0], colour[1],
                                       colour[2], u, v, flag });
    return index;
}

void MeshBuilder::addQuad (int a, int b, int c, int d)
{
    indices.insert (indices.end(), { a, b, c, a, c, d });
}

void MeshBuilder::cone (int sides, double radius, double height, const Vec3& colour, double flag)
{
    const int apex = addVertex ({ 0, height, 0 }, { 0, 1, 0 }, colour, 0.5, 1.0, flag);
    const int rim = apex + 1;
    for (int i = 0; i < sides; ++i)
    {
        const double theta = twoPi * i / sides;
        const double c = std::cos (theta), s = std::sin (theta);
        addVertex ({ radius * c, 0, radius * s }, unit ({ c, 0.6, s }), colour, static_cast<double> (i) / sides, 0.0, flag);
    }
    for (int i = 1; i <= sides; ++i)
        indices.insert (indices.end(), { rim + i - 1, apex, rim + i % sides });
}

void MeshBuilder::ribbon (int segments, const Vec3& side, const Vec3& from, const Vec3& to, double width0, double width1,
                          const Vec3& colour0, const Vec3& colour1, double flag, double tipFlag)
{
    const Vec3 normal = unit (cross (unit (to - from), side));
    int previousLeft = -1;
    for (int i = 0; i <= segments; ++i)
    {
        const double t = static_cast<double> (i) / segments;
        const Vec3 centre = mix (from, to, t);
        const double width = width0 + t * (width1 - width0);
        const Vec3 colour = mix (colour0, colour1, t);
        const double rowFlag = i >= segments - 1 ? tipFlag : flag;
        const int left = addVertex (centre - 0.5 * width * side, normal, colour, 0.0, t, rowFlag);
        addVertex (centre + 0.5 * width * side, normal, colour, 1.0, t, rowFlag);
        if (previousLeft >= 0)
            addQuad (previousLeft, previousLeft + 1, left + 1, left);
        previousLeft = left;
    }
}

void MeshBuilder::tube (const std::vector<Vec3>& points, const std::vector<double>& radii, const std::vector<Vec3>& colours,
                        const std::vector<double>& vs, const std::vector<double>& flags, int sides)
{
    const auto last = points.size() - 1;
    int previousRing = -1;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const Vec3 t = unit (points[i == last ? i : i + 1] - points[i == 0 ? 0 : i - 1]);
        const Vec3 h = std::abs (t[1]) >= 0.9 ? Vec3 { 1, 0, 0 } : Vec3 { 0, 1, 0 };
        const Vec3 a1 = unit (cross (t, h));
        const Vec3 a2 = cross (t, a1);
        int ring = -1;
        for (int j = 0; j < sides; ++j)
        {
            const double angle = twoPi * j / sides;
            const Vec3 d = std::cos (angle) * a1 + std::sin (angle) * a2;
            const int index = addVertex (points[i] + radii[i] * d, d, colours[i], static_cast<double> (j) / sides, vs[i], flags[i]);
            if (j == 0)
                ring = index;
        }
        if (previousRing >= 0)
            for (int j = 0; j < sides; ++j)
                addQuad (previousRing + j, previousRing + (j + 1) % sides, ring + (j + 1) % sides, ring + j);
        previousRing = ring;
    }
}

FloraMesh MeshBuilder::finish() const
{
    FloraMesh mesh;
    mesh.vertices.assign (vertices.begin(), vertices.end());
    mesh.indices.reserve (indices.size());
    for (const auto index : indices)
        mesh.indices.push_back (static_cast<std::uint16_t> (index));
    return mesh;
}

std::vector<float> FathomelWorld::rockMesh (std::uint32_t seed)
{
    auto sphere = splitIcosahedron();
    const std::uint32_t salt = tallowby::ih (seed * 0x85EBCA77u);
    for (std::size_t i = 0; i < sphere.vertices.size(); ++i)
    {
        const std::uint32_t k = static_cast<std::uint32_t> (i + 1) * 0x9E3779B1u;
        sphere.vertices[i] = (0.78 + 0.44 * saltedUnit (k, salt)) * sphere.vertices[i];
    }
    std::vector<float> out;
    out.reserve (sphere.faces.size() * 18);
    for (const auto& face : sphere.faces)
    {
        const auto& p0 = sphere.vertices[static_cast<std::size_t> (face[0])];
        const auto& p1 = sphere.vertices[static_cast<std::size_t> (face[1])];
        const auto& p2 = sphere.vertices[static_cast<std::size_t> (face[2])];
        const Vec3 normal = unit (cross (p1 - p0, p2 - p0));
        for (const auto* p : { &p0, &p1, &p2 })
            for (const double v : { (*p)[0], (*p)[1], (*p)[2], normal[0], normal[1], normal[2] })
                out.push_back (static_cast<float> (v));
    }
    return out;
}

std::array<FloraMesh, floraKinds> FathomelWorld::floraMeshes()
{
    return { fans(), bushes(), anemones(), kelp(), polyps() };
}

const std::array<FloraBounds, floraKinds>& FathomelWorld::floraBounds()
{
    static const auto bounds = [] {
        std::array<FloraBounds, floraKinds> out {};
        const auto meshes = floraMeshes();
        for (std::size_t kind = 0; kind < meshes.size(); ++kind)
        {
            const auto& v = meshes[kind].vertices;
            for (std::size_t i = 0; i + FloraMesh::stride <= v.size(); i += FloraMesh::stride)
            {
                const double x = v[i], y = v[i + 1], z = v[i + 2];
                out[kind][0] = std::max (out[kind][0], std::sqrt (x * x + z * z));
                out[kind][1] = std::max (out[kind][1], -y);
                out[kind][2] = std::max (out[kind][2], y);
            }
        }
        return out;
    }();
    return bounds;
}
} // namespace kestruneamp::fathomel
