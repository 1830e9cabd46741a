#include "editions/b/world/QuorMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace
{
using namespace kestruneamp::quor;

constexpr int hw = hardwareVertexSize;

Vec3 at (const float* v)
{
    return { v[0], v[1], v[2] };
}

Vec3 cross (const Vec3& a, const Vec3& b)
{
    return { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
}

double length (const Vec3& v)
{
    return std::sqrt (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

struct Bounds
{
    Vec3 lo, hi;
};

Bounds boundsOf (const std::vector<float>& mesh)
{
    Bounds b { { 1e9, 1e9, 1e9 }, { -1e9, -1e9, -1e9 } };
    for (std::size_t v = 0; v < mesh.size(); v += hw)
        for (std::size_t i = 0; i < 3; ++i)
        {
            b.lo[i] = std::min (b.lo[i], double (mesh[v + i]));
            b.hi[i] = std::max (b.hi[i], double (mesh[v + i]));
        }
    return b;
}

TEST (QuorHardwareMeshes, haveTheirVertexCountsAndBounds)
{
    struct Model
    {
        const char* name;
        std::size_t vertices;
        Bounds bounds;
    };
    const Model models[] = {
        { "mast", 2772, { { -1.62, -0.06, -1.62 }, { 1.62, 26.32, 2.80 } } },
        { "dish", 684, { { -3.19, -0.06, -2.02 }, { 3.48, 9.99, 2.89 } } },
        { "module", 666, { { -2.22, 0, -2.21 }, { 4.14, 6.65, 2.21 } } },
        { "lander", 1080, { { -2.26, 0, -2.26 }, { 2.26, 3.85, 2.26 } } },
        { "station", 1068, { { -1.85, -0.01, -1.95 }, { 2.64, 7.22, 2.14 } } },
        { "rover", 2214, { { -1.66, 0.01, -3.29 }, { 1.66, 4.09, 3.00 } } },
        { "base", 4506, { { -41, -0.2, -27 }, { 43.2, 16.3, 26.6 } } },
        { "tubebase", 2052, { { -15.25, -24.53, -11.27 }, { 15.25, 18.35, 20.40 } } },
        { "observatory", 900, { { -9.5, -0.45, -25.5 }, { 9.5, 13.25, 11.5 } } },
        { "plant", 1512, { { -29.2, 0, -15.3 }, { 25.4, 15, 15.4 } } },
    };
    const auto meshes = hardwareMeshes();
    std::size_t total = 0;
    for (std::size_t kind = 0; kind < meshes.size(); ++kind)
    {
        SCOPED_TRACE (models[kind].name);
        const auto& mesh = meshes[kind];
        ASSERT_EQ (mesh.size() % (3 * hw), 0u);
        EXPECT_EQ (mesh.size() / hw, models[kind].vertices);
        total += mesh.size() / hw;
        const Bounds b = boundsOf (mesh);
        for (std::size_t i = 0; i < 3; ++i)
        {
            EXPECT_NEAR (b.lo[i], models[kind].bounds.lo[i], 0.0051) << "axis " << i;
            EXPECT_NEAR (b.hi[i], models[kind].bounds.hi[i], 0.0051) << "axis " << i;
        }
    }
    EXPECT_EQ (total, 17454u);
}

// Every triangle faces the way its normal says; the only flat ones are the second triangles of cone
// sides (the station's drum top, the last band of each of the base's four domes); across vectors
// are unit on beams and zero elsewhere; materials and flags are in range.
TEST (QuorHardwareMeshes, windCounterClockwiseAboutTheirNormals)
{
    const std::size_t flatExpected[] = { 0, 0, 0, 0, 10, 0, 4 * 16, 0, 0, 0 };
    const auto meshes = hardwareMeshes();
    for (std::size_t kind = 0; kind < meshes.size(); ++kind)
    {
        SCOPED_TRACE (kind);
        const auto& mesh = meshes[kind];
        std::size_t flat = 0, clockwise = 0, badAcross = 0, badFields = 0;
        for (std::size_t t = 0; t < mesh.size(); t += 3 * hw)
        {
            const Vec3 a = at (&mesh[t]), b = at (&mesh[t + hw]), c = at (&mesh[t + 2 * hw]);
            const Vec3 n = at (&mesh[t + 3]);
            const Vec3 area = cross ({ b[0] - a[0], b[1] - a[1], b[2] - a[2] }, { c[0] - a[0], c[1] - a[1], c[2] - a[2] });
            if (length (area) < 1e-6)
                ++flat;
            else if (area[0] * n[0] + area[1] * n[1] + area[2] * n[2] <= 0.0)
                ++clockwise;
            for (std::size_t v = t; v < t + 3 * hw; v += hw)
            {
                const double across = length (at (&mesh[v + 6]));
                if (std::abs (across) > 1e-6 && std::abs (across - 1.0) > 1e-6)
                    ++badAcross;
                if (std::abs (length (at (&mesh[v + 3])) - 1.0) > 1e-5 || mesh[v + 9] < 0 || mesh[v + 9] > 7 || mesh[v + 10] < 0 || mesh[v + 10] > 2)
                    ++badFields;
            }
        }
        EXPECT_EQ (flat, flatExpected[kind]);
        EXPECT_EQ (clockwise, 0u);
        EXPECT_EQ (badAcross, 0u);
        EXPECT_EQ (badFields, 0u);
    }
}

TEST (QuorHardwareMeshes, primitivesMakeTheirVertexCounts)
{
    struct Case
    {
        const char* name;
        std::function<void (HardwareBuild&)> add;
        std::size_t vertices;
        bool acrossOnEveryVertex;
    };
    const Case cases[] = {
        { "beam", [] (HardwareBuild& m) { addBeam (m, { 0, 0, 0 }, { 1, 2, 3 }, 0.2, steel, lightMember); }, 36, true },
        { "box", [] (HardwareBuild& m) { addBox (m, { 1, 2, 3 }, { 0, 0, 0 }, panel, 0.4); }, 36, false },
        { "frustum of 7", [] (HardwareBuild& m) { addFrustum (m, { 0, 0, 0 }, 7, 1, 2, panel, 0.5); }, 63, false },
        { "cone of 7", [] (HardwareBuild& m) { addFrustum (m, { 0, 0, 0 }, 7, 1, 2, panel, 0.0); }, 42, false },
        { "dish of 9", [] (HardwareBuild& m) { addDish (m, { 0, 0, 0 }, { 0, 1, 1 }, 9, 1, 0.3); }, 162, false },
        { "dome", [] (HardwareBuild& m) { addDome (m, { 0, 0, 0 }, 10, 5); }, 816, false },
        { "wheel", [] (HardwareBuild& m) { addWheel (m, 2.1, -1); }, 168, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HardwareBuild mesh;
        c.add (mesh);
        ASSERT_EQ (mesh.size() % hw, 0u);
        EXPECT_EQ (mesh.size() / hw, c.vertices);
        for (std::size_t v = 0; v < mesh.size(); v += hw)
        {
            const double across = std::sqrt (mesh[v + 6] * mesh[v + 6] + mesh[v + 7] * mesh[v + 7] + mesh[v + 8] * mesh[v + 8]);
            EXPECT_NEAR (across, c.acrossOnEveryVertex ? 1.0 : 0.0, 1e-12);
            EXPECT_EQ (mesh[v + 10], c.acrossOnEveryVertex ? mesh[10] : 0.0);
        }
    }
}

TEST (QuorHardwareMeshes, aVerticalBeamTakesXAsItsUpReference)
{
    HardwareBuild mesh;
    addBeam (mesh, { 0, 22, 0 }, { 0, 26, 0 }, 0.15);
    std::vector<Vec3> normals;
    for (std::size_t v = 0; v < mesh.size(); v += hw)
        normals.push_back ({ mesh[v + 3], mesh[v + 4], mesh[v + 5] });
    // e1 = unit ((1, 0, 0) × (0, 1, 0)) = (0, 0, 1); e2 = d × e1 = (1, 0, 0).
    const Vec3 faceNormals[] = { { 0, 0, -1 }, { 0, 0, 1 }, { -1, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 } };
    for (std::size_t face = 0; face < 6; ++face)
        for (std::size_t i = 0; i < 6; ++i)
            for (std::size_t axis = 0; axis < 3; ++axis)
                EXPECT_NEAR (normals[face * 6 + i][axis], faceNormals[face][axis], 1e-12) << "face " << face;
    // The corners sit at ±w/2 on x and z.
    for (std::size_t v = 0; v < mesh.size(); v += hw)
    {
        EXPECT_NEAR (std::abs (mesh[v]), 0.075, 1e-12);
        EXPECT_NEAR (std::abs (mesh[v + 2]), 0.075, 1e-12);
    }
}

TEST (QuorRockMesh, coarseAndFineAreFlatBottomedLumps)
{
    for (const auto& [fine, vertices] : { std::pair { false, 60u }, std::pair { true, 240u } })
    {
        std::vector<float> mesh { 1.0f, 2.0f };
        buildRockMesh (mesh, fine);
        ASSERT_EQ (mesh.size(), vertices * 6u);
        float lowest = 1e9f, farthest = 0.0f;
        for (std::size_t v = 0; v < mesh.size(); v += 6)
        {
            lowest = std::min (lowest, mesh[v + 1]);
            farthest = std::max (farthest, std::hypot (mesh[v], mesh[v + 2]));
            EXPECT_NEAR (std::sqrt (mesh[v + 3] * mesh[v + 3] + mesh[v + 4] * mesh[v + 4] + mesh[v + 5] * mesh[v + 5]), 1.0, 1e-5);
        }
        EXPECT_GE (lowest, -0.45f);
        EXPECT_EQ (lowest, -0.45f) << "the bottom is cut flat";
        EXPECT_LE (farthest, 1.16f + 1e-5f);
    }
}

TEST (QuorRockMesh, aMidpointIsMadeOnceForEitherOrder)
{
    std::vector<Vec3> vertices { { 1, 0, 0 }, { 0, 1, 0 }, { -1, 0, 0 } };
    MidpointCache cache;
    const int first = rockMidpoint (cache, vertices, 0, 1);
    const int second = rockMidpoint (cache, vertices, 1, 0);
    EXPECT_EQ (first, 3);
    EXPECT_EQ (second, first);
    ASSERT_EQ (vertices.size(), 4u);
    EXPECT_NEAR (vertices[3][0], std::sqrt (0.5), 1e-15);
    EXPECT_NEAR (vertices[3][1], std::sqrt (0.5), 1e-15);
    // Opposite vertices: a zero mean keeps length 1 (stays at the origin rather than dividing by 0).
    const int opposite = rockMidpoint (cache, vertices, 2, 0);
    EXPECT_EQ (vertices[static_cast<std::size_t> (opposite)], (Vec3 { 0, 0, 0 }));
}

std::vector<std::uint8_t> picture (int w, int h, std::uint8_t alpha)
{
    std::vector<std::uint8_t> p (static_cast<std::size_t> (w * h * 4), 0);
    for (std::size_t i = 3; i < p.size(); i += 4)
        p[i] = alpha;
    return p;
}

TEST (QuorDashboardProbes, findTheGlass)
{
    const int w = 40, h = 30;
    auto opaque = picture (w, h, 255);
    EXPECT_FALSE (findGlass (opaque, w, h, 4).found);

    auto corner = opaque;
    corner[3] = 254;
    const GlassBounds c = findGlass (corner, w, h, 4);
    ASSERT_TRUE (c.found);
    EXPECT_EQ (c.x0, 0.0);
    EXPECT_EQ (c.y0, 0.0);
    EXPECT_DOUBLE_EQ (c.x1, 5.0 / w);
    EXPECT_DOUBLE_EQ (c.y1, 5.0 / h);

    // A window in the middle, widened by 2 pixels; a clear pixel at the far corner reaches the edge.
    auto window = opaque;
    for (int y = 10; y <= 14; ++y)
        for (int x = 5; x <= 20; ++x)
            window[static_cast<std::size_t> ((y * w + x) * 4 + 3)] = 0;
    const GlassBounds g = findGlass (window, w, h, 2);
    EXPECT_DOUBLE_EQ (g.x0, 3.0 / w);
    EXPECT_DOUBLE_EQ (g.y0, 8.0 / h);
    EXPECT_DOUBLE_EQ (g.x1, 23.0 / w);
    EXPECT_DOUBLE_EQ (g.y1, 17.0 / h);
    window[static_cast<std::size_t> (((h - 1) * w + w - 1) * 4 + 3)] = 10;
    const GlassBounds edge = findGlass (window, w, h, 2);
    EXPECT_EQ (edge.x1, 1.0);
    EXPECT_EQ (edge.y1, 1.0);

    // A byte count that does not match the size reads nothing.
    EXPECT_FALSE (findGlass (std::span (corner).first (corner.size() - 4), w, h, 4).found);
    EXPECT_FALSE (findGlass (corner, 0, h, 4).found);
}

TEST (QuorDashboardProbes, probeTheNeedleColour)
{
    const int w = 32, h = 32;
    auto p = picture (w, h, 255);
    // A red disc of radius 3 about (10, 12) on black.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (std::hypot (x + 0.5 - 10.0, y + 0.5 - 12.0) <= 3.0)
            {
                p[static_cast<std::size_t> ((y * w + x) * 4)] = 255;
                p[static_cast<std::size_t> ((y * w + x) * 4 + 1)] = 51;
            }
    const ProbeColour on = probeColour (p, w, h, 10.0, 12.0, 2.5);
    ASSERT_TRUE (on.found);
    EXPECT_DOUBLE_EQ (on.red, 1.0);
    EXPECT_DOUBLE_EQ (on.green, 0.2);
    EXPECT_DOUBLE_EQ (on.blue, 0.0);
    // Half of a 2 × 2 block painted: the mean.
    const ProbeColour edge = probeColour (p, w, h, 13.0, 12.0, 0.75);
    ASSERT_TRUE (edge.found);
    EXPECT_GT (edge.red, 0.0);
    EXPECT_LT (edge.red, 1.0);

    EXPECT_FALSE (probeColour (p, w, h, -20.0, 5.0, 4.0).found);
    EXPECT_FALSE (probeColour (p, w, h, 5.0, 40.0, 4.0).found);
    EXPECT_FALSE (probeColour (p, w, h, std::nan (""), 5.0, 4.0).found);
}
} // namespace
