#include "editions/d/walker/WalkerMeshes.h"

#include "windscreen/SceneMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestruneamp::cindral
{
namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;
constexpr int latheSegments = 28;
constexpr int discRings = 68;
constexpr int discSegments = 96;

int vertexCount (const std::vector<float>& vertices, int floatsPerVertex)
{
    return static_cast<int> (vertices.size()) / floatsPerVertex;
}

void appendMushroom (MeshData& mesh, int segments, const CapShape& cap)
{
    const int floats = mushroomVertexFloats;
    auto& v = mesh.vertices;
    auto& i = mesh.indices;

    // Stem (part 0): seven rings flaring toward the foot.
    const double stemTop = cap.heightFactor + 0.06;
    const auto stemRadius = [&] (double t) {
        const double foot = 1.0 - t;
        return cap.stemFactor * (1.0 + 0.9 * foot * foot * foot) * (1.0 - 0.18 * t);
    };
    int previous = -1;
    for (int k = 0; k <= 6; ++k)
    {
        const double t = k / 6.0;
        const double slope = (stemRadius (std::min (t + 0.01, 1.0)) - stemRadius (std::max (t - 0.01, 0.0))) / (-0.02 * stemTop);
        const int ring = addRing (v, floats, segments, stemRadius (t), t * stemTop - 0.06, 1.0, slope, t, 0.0);
        if (previous >= 0)
            joinRings (i, previous, ring, segments);
        previous = ring;
    }

    // Cap top (part 1), rim to centre, and gills (part 2), rim to stem.
    const auto capPart = [&] (const auto& profile, double part) {
        const int points = static_cast<int> (profile.size());
        int last = -1;
        for (int p = 0; p < points; ++p)
        {
            const auto& before = profile[static_cast<std::size_t> (std::max (p - 1, 0))];
            const auto& after = profile[static_cast<std::size_t> (std::min (p + 1, points - 1))];
            const double dy = after.height - before.height;
            const double dr = (after.radius - before.radius) * cap.radiusFactor;
            const bool top = part == 1.0;
            double radius = profile[static_cast<std::size_t> (p)].radius * cap.radiusFactor;
            if (! top && p == points - 1)
                radius = 0.82 * cap.stemFactor;
            const int ring = addRing (v, floats, segments, radius, cap.heightFactor + profile[static_cast<std::size_t> (p)].height, top ? -dy : dy,
                                      top ? dr : -dr, static_cast<double> (p) / (points - 1), part);
            if (last >= 0)
                joinRings (i, last, ring, segments);
            last = ring;
        }
    };
    capPart (cap.top, 1.0);
    capPart (cap.underside, 2.0);
}
} // namespace

int addRing (std::vector<float>& vertices, int floatsPerVertex, int segments, double radius, double height, double normalRadial,
             double normalVertical, double u, double part)
{
    const int first = vertexCount (vertices, floatsPerVertex);
    double length = std::sqrt (normalRadial * normalRadial + normalVertical * normalVertical);
    if (length == 0.0)
        length = 1.0;
    const double a = normalRadial / length, b = normalVertical / length;
    for (int s = 0; s <= segments; ++s)
    {
        const double angle = twoPi * s / segments;
        const double c = tallowby::cos (angle), sn = tallowby::sin (angle);
        const float vertex[] = { static_cast<float> (radius * c), static_cast<float> (height), static_cast<float> (radius * sn),
                                 static_cast<float> (c * a), static_cast<float> (b), static_cast<float> (sn * a),
                                 static_cast<float> (u), static_cast<float> (static_cast<double> (s) / segments), static_cast<float> (part) };
        vertices.insert (vertices.end(), vertex, vertex + (part >= 0.0 ? 9 : 8));
    }
    return first;
}

void addTriangle (std::vector<std::uint16_t>& indices, int a, int b, int c)
{
    indices.push_back (static_cast<std::uint16_t> (a));
    indices.push_back (static_cast<std::uint16_t> (b));
    indices.push_back (static_cast<std::uint16_t> (c));
}

void joinRings (std::vector<std::uint16_t>& indices, int ring, int nextRing, int segments)
{
    for (int s = 0; s < segments; ++s)
    {
        addTriangle (indices, ring + s, nextRing + s, nextRing + s + 1);
        addTriangle (indices, ring + s, nextRing + s + 1, ring + s + 1);
    }
}

MeshPiece latheMesh (MeshData& mesh, std::span<const ProfilePoint> profile)
{
    MeshPiece piece;
    piece.firstIndex = static_cast<int> (mesh.indices.size());
    const int count = static_cast<int> (profile.size());
    auto& v = mesh.vertices;
    int previous = addRing (v, legVertexFloats, latheSegments, 0.0, profile.front().height, 0.0, -1.0, 0.0, -1.0);
    for (int p = 0; p < count; ++p)
    {
        const auto& before = profile[static_cast<std::size_t> (std::max (p - 1, 0))];
        const auto& after = profile[static_cast<std::size_t> (std::min (p + 1, count - 1))];
        const auto& point = profile[static_cast<std::size_t> (p)];
        const int ring = addRing (v, legVertexFloats, latheSegments, point.radius, point.height, after.height - before.height,
                                  -(after.radius - before.radius), static_cast<double> (p + 1) / (count + 1), -1.0);
        joinRings (mesh.indices, previous, ring, latheSegments);
        previous = ring;
    }
    const int top = addRing (v, legVertexFloats, latheSegments, 0.0, profile.back().height, 0.0, 1.0, 1.0, -1.0);
    joinRings (mesh.indices, previous, top, latheSegments);
    piece.indexCount = static_cast<int> (mesh.indices.size()) - piece.firstIndex;
    return piece;
}

MeshData groundDisc()
{
    MeshData disc;
    disc.vertices.reserve (static_cast<std::size_t> (2 * (1 + discRings * discSegments)));
    disc.vertices.push_back (0.0f);
    disc.vertices.push_back (0.0f);
    for (int ring = 0; ring < discRings; ++ring)
    {
        const double radius = 0.5 * std::pow (840.0, static_cast<double> (ring) / (discRings - 1));
        for (int s = 0; s < discSegments; ++s)
        {
            const double angle = twoPi * s / discSegments;
            disc.vertices.push_back (static_cast<float> (radius * tallowby::cos (angle)));
            disc.vertices.push_back (static_cast<float> (radius * tallowby::sin (angle)));
        }
    }
    for (int s = 0; s < discSegments; ++s)
        addTriangle (disc.indices, 0, 1 + s, 1 + (s + 1) % discSegments);
    for (int ring = 0; ring + 1 < discRings; ++ring)
    {
        const int a = 1 + ring * discSegments, b = a + discSegments;
        for (int s = 0; s < discSegments; ++s)
        {
            const int next = (s + 1) % discSegments;
            addTriangle (disc.indices, a + s, b + s, b + next);
            addTriangle (disc.indices, a + s, b + next, a + next);
        }
    }
    return disc;
}

MushroomMeshes mushroomMeshes()
{
    MushroomMeshes meshes;
    for (int layer = 0; layer < 3; ++layer)
        for (int shape = 0; shape < 3; ++shape)
        {
            auto& slot = meshes.slots[static_cast<std::size_t> (3 * layer + shape)];
            slot.firstIndex = static_cast<int> (meshes.mesh.indices.size());
            appendMushroom (meshes.mesh, mushroomLayers[static_cast<std::size_t> (layer)].ringSegments, capShape (shape));
            slot.indexCount = static_cast<int> (meshes.mesh.indices.size()) - slot.firstIndex;
        }
    return meshes;
}

LegMeshes legMeshes()
{
    static constexpr ProfilePoint thigh[] = { { 0.3, 0.0 }, { 0.44, 0.06 }, { 0.42, 0.45 }, { 0.36, 0.92 }, { 0.28, 1.0 } };
    static constexpr ProfilePoint shin[] = { { 0.3, 0.0 }, { 0.31, 0.05 }, { 0.25, 0.45 }, { 0.19, 0.93 }, { 0.15, 1.0 } };
    static constexpr ProfilePoint foot[] = { { 0.6, 0.0 }, { 0.95, 0.05 }, { 0.95, 0.2 }, { 0.7, 0.34 }, { 0.38, 0.46 }, { 0.3, 0.58 } };
    std::array<ProfilePoint, 11> knee {};
    for (int i = 1; i <= 11; ++i)
    {
        const double theta = (i * 15.0 - 90.0) * std::numbers::pi / 180.0;
        knee[static_cast<std::size_t> (i - 1)] = { 0.56 * tallowby::cos (theta), 0.56 * tallowby::sin (theta) };
    }
    LegMeshes legs;
    legs.pieces[0] = latheMesh (legs.mesh, thigh);
    legs.pieces[1] = latheMesh (legs.mesh, shin);
    legs.pieces[2] = latheMesh (legs.mesh, knee);
    legs.pieces[3] = latheMesh (legs.mesh, foot);
    return legs;
}
} // namespace kestruneamp::cindral
