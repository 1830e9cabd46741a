#include "FindMeshes.h"

#include <cmath>
#include <cstring>

namespace kestruneamp::editionart
{
namespace
{
using Vec = std::array<float, 3>;
using Rgb = std::array<std::uint8_t, 3>;

constexpr float twoPi = juce::MathConstants<float>::twoPi;

// Appends one flat quad (a, b, c, d counter-clockwise seen from outside) with its normal.
void quad (Mesh& mesh, Vec a, Vec b, Vec c, Vec d, Vec normal, Rgb colour, std::uint8_t kind)
{
    const auto first = static_cast<std::uint32_t> (mesh.vertices.size());
    const std::array<std::array<float, 2>, 4> uvs { { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 1.0f, 1.0f }, { 0.0f, 1.0f } } };
    const std::array<Vec, 4> corners { a, b, c, d };
    for (size_t i = 0; i < 4; ++i)
        mesh.vertices.push_back ({ corners[i], normal, uvs[i], colour, kind, 0 });
    for (const std::uint32_t i : { 0u, 1u, 2u, 0u, 2u, 3u })
        mesh.indices.push_back (first + i);
}

void triangle (Mesh& mesh, Vec a, Vec b, Vec c, Vec normal, Rgb colour, std::uint8_t kind)
{
    const auto first = static_cast<std::uint32_t> (mesh.vertices.size());
    mesh.vertices.push_back ({ a, normal, { 0.5f, 0.5f }, colour, kind, 0 });
    mesh.vertices.push_back ({ b, normal, { 1.0f, 0.5f }, colour, kind, 0 });
    mesh.vertices.push_back ({ c, normal, { 0.5f, 1.0f }, colour, kind, 0 });
    for (const std::uint32_t i : { 0u, 1u, 2u })
        mesh.indices.push_back (first + i);
}

// An axis-aligned box from `low` to `high`.
void box (Mesh& mesh, Vec low, Vec high, Rgb colour, std::uint8_t kind)
{
    const auto [x0, y0, z0] = low;
    const auto [x1, y1, z1] = high;
    quad (mesh, { x0, y0, z1 }, { x1, y0, z1 }, { x1, y1, z1 }, { x0, y1, z1 }, { 0, 0, 1 }, colour, kind);
    quad (mesh, { x0, y1, z0 }, { x1, y1, z0 }, { x1, y0, z0 }, { x0, y0, z0 }, { 0, 0, -1 }, colour, kind);
    quad (mesh, { x1, y0, z0 }, { x1, y1, z0 }, { x1, y1, z1 }, { x1, y0, z1 }, { 1, 0, 0 }, colour, kind);
    quad (mesh, { x0, y1, z0 }, { x0, y0, z0 }, { x0, y0, z1 }, { x0, y1, z1 }, { -1, 0, 0 }, colour, kind);
    quad (mesh, { x1, y1, z0 }, { x0, y1, z0 }, { x0, y1, z1 }, { x1, y1, z1 }, { 0, 1, 0 }, colour, kind);
    quad (mesh, { x0, y0, z0 }, { x1, y0, z0 }, { x1, y0, z1 }, { x0, y0, z1 }, { 0, -1, 0 }, colour, kind);
}

// A point of a circle of the radius around the origin in the plane spanned by u and v.
Vec around (Vec centre, Vec u, Vec v, float radius, float angle)
{
    const float c = std::cos (angle), s = std::sin (angle);
    return { centre[0] + radius * (c * u[0] + s * v[0]), centre[1] + radius * (c * u[1] + s * v[1]),
             centre[2] + radius * (c * u[2] + s * v[2]) };
}

Vec direction (Vec u, Vec v, float angle)
{
    return around ({ 0, 0, 0 }, u, v, 1.0f, angle);
}

// A closed cylinder's side and end caps along `axis` (a unit vector), u and v across it.
void cylinder (Mesh& mesh, Vec centre, Vec axis, Vec u, Vec v, float radius, float length, int segments, Rgb colour, std::uint8_t kind)
{
    const Vec back { centre[0] - axis[0] * length / 2, centre[1] - axis[1] * length / 2, centre[2] - axis[2] * length / 2 };
    const Vec front { centre[0] + axis[0] * length / 2, centre[1] + axis[1] * length / 2, centre[2] + axis[2] * length / 2 };
    const Vec backNormal { -axis[0], -axis[1], -axis[2] };
    for (int i = 0; i < segments; ++i)
    {
        const float a0 = twoPi * static_cast<float> (i) / static_cast<float> (segments);
        const float a1 = twoPi * static_cast<float> (i + 1) / static_cast<float> (segments);
        const auto mid = direction (u, v, (a0 + a1) / 2);
        quad (mesh, around (back, u, v, radius, a0), around (back, u, v, radius, a1), around (front, u, v, radius, a1),
              around (front, u, v, radius, a0), mid, colour, kind);
        triangle (mesh, front, around (front, u, v, radius, a0), around (front, u, v, radius, a1), axis, colour, kind);
        triangle (mesh, back, around (back, u, v, radius, a1), around (back, u, v, radius, a0), backNormal, colour, kind);
    }
}

// A flat ring wall around the vertical axis: outer and inner faces and its top.
void ringWall (Mesh& mesh, float inner, float outer, float height, int segments, Rgb colour)
{
    const Vec x { 1, 0, 0 }, y { 0, 1, 0 };
    const Vec floor { 0, 0, 0 }, top { 0, 0, height };
    for (int i = 0; i < segments; ++i)
    {
        const float a0 = twoPi * static_cast<float> (i) / static_cast<float> (segments);
        const float a1 = twoPi * static_cast<float> (i + 1) / static_cast<float> (segments);
        const auto out = direction (x, y, (a0 + a1) / 2);
        const Vec in { -out[0], -out[1], 0 };
        quad (mesh, around (floor, x, y, outer, a0), around (floor, x, y, outer, a1), around (top, x, y, outer, a1),
              around (top, x, y, outer, a0), out, colour, 0);
        quad (mesh, around (floor, x, y, inner, a1), around (floor, x, y, inner, a0), around (top, x, y, inner, a0),
              around (top, x, y, inner, a1), in, colour, 0);
        quad (mesh, around (top, x, y, inner, a0), around (top, x, y, inner, a1), around (top, x, y, outer, a1),
              around (top, x, y, outer, a0), { 0, 0, 1 }, colour, 0);
    }
}

void put32 (std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back (static_cast<std::uint8_t> (value >> shift));
}

void putFloat (std::vector<std::uint8_t>& out, float value)
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof bits);
    put32 (out, bits);
}
} // namespace

juce::MemoryBlock meshFile (const Mesh& mesh)
{
    std::vector<std::uint8_t> out { 'V', 'B', 'M', 'E', 'S', 'H', '1', 0 };
    put32 (out, static_cast<std::uint32_t> (mesh.vertices.size()));
    put32 (out, static_cast<std::uint32_t> (mesh.indices.size()));
    for (const auto& vertex : mesh.vertices)
    {
        for (const float value : vertex.position)
            putFloat (out, value);
        for (const float value : vertex.normal)
            putFloat (out, value);
        for (const float value : vertex.uv)
            putFloat (out, value);
        out.insert (out.end(), vertex.colour.begin(), vertex.colour.end());
        out.push_back (vertex.kind);
        out.push_back (vertex.texture);
        out.insert (out.end(), 3, 0);
    }
    for (const auto index : mesh.indices)
        put32 (out, index);
    return { out.data(), out.size() };
}

Mesh roverMesh()
{
    Mesh mesh;
    const Rgb hull { 214, 210, 198 }, tyre { 40, 40, 42 }, foil { 196, 150, 60 }, mast { 120, 122, 126 }, beacon { 255, 30, 12 };
    box (mesh, { -1.3f, -0.85f, 0.55f }, { 1.3f, 0.85f, 1.25f }, hull, 1);
    box (mesh, { 0.55f, -0.7f, 1.25f }, { 1.15f, 0.7f, 1.7f }, hull, 1);     // the cab
    box (mesh, { -1.25f, -1.1f, 1.3f }, { 0.35f, 1.1f, 1.36f }, foil, 2);    // the solar deck
    box (mesh, { -1.0f, -0.06f, 1.36f }, { -0.88f, 0.06f, 2.4f }, mast, 0);  // the mast
    box (mesh, { -1.04f, -0.1f, 2.4f }, { -0.84f, 0.1f, 2.55f }, beacon, 3); // its beacon
    for (const float x : { -0.95f, 0.0f, 0.95f })
        for (const float y : { -1.0f, 1.0f })
            cylinder (mesh, { x, y, 0.45f }, { 0, 1, 0 }, { 1, 0, 0 }, { 0, 0, 1 }, 0.45f, 0.3f, 16, tyre, 0);
    return mesh;
}

Mesh pitMesh()
{
    Mesh mesh;
    const Rgb wall { 150, 146, 136 }, tube { 190, 186, 176 }, lamp { 255, 226, 170 };
    ringWall (mesh, 14.0f, 15.6f, 1.4f, 64, wall);
    for (int i = 0; i < 4; ++i)
    {
        const float angle = twoPi * (static_cast<float> (i) + 0.5f) / 4.0f;
        const Vec out { std::cos (angle), std::sin (angle), 0 };
        const Vec side { -out[1], out[0], 0 };
        const Vec centre { out[0] * 20.0f, out[1] * 20.0f, 1.0f };
        cylinder (mesh, centre, out, side, { 0, 0, 1 }, 1.0f, 8.0f, 20, tube, 1);
        box (mesh, { out[0] * 15.2f - 0.2f, out[1] * 15.2f - 0.2f, 1.4f }, { out[0] * 15.2f + 0.2f, out[1] * 15.2f + 0.2f, 1.9f }, lamp, 3);
    }
    return mesh;
}
} // namespace kestruneamp::editionart
