#include "editions/b/world/QuorMeshes.h"
#include "editions/b/world/QuorVector.h"

#include <algorithm>
#include <cmath>

// The rock mesh (a lumpy icosahedron with a flat bottom, half smooth and half faceted) and the two
// probes of the dashboard picture.
namespace kestruneamp::quor
{
namespace
{
bool pictureFits (std::span<const std::uint8_t> rgba, int width, int height) noexcept
{
    return width > 0 && height > 0 && rgba.size() == static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * 4;
}
} // namespace

int rockMidpoint (MidpointCache& cache, std::vector<Vec3>& vertices, int a, int b)
{
    const int key = std::min (a, b) * 64 + std::max (a, b);
    if (const auto found = cache.find (key); found != cache.end())
        return found->second;
    const Vec3& p = vertices[static_cast<std::size_t> (a)];
    const Vec3& q = vertices[static_cast<std::size_t> (b)];
    vertices.push_back (normalised ({ (p[0] + q[0]) * 0.5, (p[1] + q[1]) * 0.5, (p[2] + q[2]) * 0.5 }));
    const int index = static_cast<int> (vertices.size()) - 1;
    cache.emplace (key, index);
    return index;
}

void buildRockMesh (std::vector<float>& out, bool fine)
{
    constexpr double phi = 1.618033988749895;
    std::vector<Vec3> vertices;
    for (const Vec3& v : { Vec3 { -1, phi, 0 }, Vec3 { 1, phi, 0 }, Vec3 { -1, -phi, 0 }, Vec3 { 1, -phi, 0 }, Vec3 { 0, -1, phi }, Vec3 { 0, 1, phi }, Vec3 { 0, -1, -phi },
                           Vec3 { 0, 1, -phi }, Vec3 { phi, 0, -1 }, Vec3 { phi, 0, 1 }, Vec3 { -phi, 0, -1 }, Vec3 { -phi, 0, 1 } })
        vertices.push_back (normalised (v));
    std::vector<std::array<int, 3>> faces { { 0, 11, 5 }, { 0, 5, 1 }, { 0, 1, 7 }, { 0, 7, 10 }, { 0, 10, 11 }, { 1, 5, 9 }, { 5, 11, 4 }, { 11, 10, 2 }, { 10, 7, 6 }, { 7, 1, 8 }, { 3, 9, 4 }, { 3, 4, 2 }, { 3, 2, 6 }, { 3, 6, 8 }, { 3, 8, 9 }, { 4, 9, 5 }, { 2, 4, 11 }, { 6, 2, 10 }, { 8, 6, 7 }, { 9, 8, 1 } };
    if (fine)
    {
        MidpointCache cache;
        std::vector<std::array<int, 3>> finer;
        for (const auto& [a, b, c] : faces)
        {
            const int ab = rockMidpoint (cache, vertices, a, b);
            const int bc = rockMidpoint (cache, vertices, b, c);
            const int ca = rockMidpoint (cache, vertices, c, a);
            finer.insert (finer.end(), { { a, ab, ca }, { b, bc, ab }, { c, ca, bc }, { ab, bc, ca } });
        }
        faces.swap (finer);
    }
    for (std::size_t i = 0; i < vertices.size(); ++i)
    {
        std::uint32_t h = static_cast<std::uint32_t> (i) * 0x9E3779B1u + 0x81AF14C1u;
        h ^= h >> 15;
        h *= 0x846ca68bu;
        h ^= h >> 13;
        Vec3& v = vertices[i];
        const double s = 0.78 + 0.38 * (static_cast<double> (h) * 0x1p-32) - (v[1] < -0.3 ? 0.25 : 0.0);
        v = { v[0] * s, std::max (v[1] * s, -0.45), v[2] * s };
    }
    out.clear();
    out.reserve (faces.size() * 3 * 6);
    for (const auto& face : faces)
    {
        const Vec3& p = vertices[static_cast<std::size_t> (face[0])];
        const Vec3& q = vertices[static_cast<std::size_t> (face[1])];
        const Vec3& r = vertices[static_cast<std::size_t> (face[2])];
        const Vec3 e1 { q[0] - p[0], q[1] - p[1], q[2] - p[2] }, e2 { r[0] - p[0], r[1] - p[1], r[2] - p[2] };
        const Vec3 n = normalised ({ e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0] });
        for (const int index : face)
        {
            const Vec3& v = vertices[static_cast<std::size_t> (index)];
            const Vec3 normal = normalised ({ 0.45 * v[0] + 0.55 * n[0], 0.45 * v[1] + 0.55 * n[1], 0.45 * v[2] + 0.55 * n[2] });
            out.insert (out.end(), { static_cast<float> (v[0]), static_cast<float> (v[1]), static_cast<float> (v[2]), static_cast<float> (normal[0]), static_cast<float> (normal[1]),
                                     static_cast<float> (normal[2]) });
        }
    }
}

GlassBounds findGlass (std::span<const std::uint8_t> rgba, int width, int height, int margin) noexcept
{
    GlassBounds bounds;
    if (! pictureFits (rgba, width, height))
        return bounds;
    int minX = width, minY = height, maxX = -1, maxY = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (rgba[(static_cast<std::size_t> (y) * static_cast<std::size_t> (width) + static_cast<std::size_t> (x)) * 4 + 3] != 255)
            {
                minX = std::min (minX, x);
                maxX = std::max (maxX, x);
                minY = std::min (minY, y);
                maxY = std::max (maxY, y);
            }
    if (maxX < 0)
        return bounds;
    const double w = width, h = height, m = margin;
    bounds.x0 = std::max (minX - m, 0.0) / w;
    bounds.y0 = std::max (minY - m, 0.0) / h;
    bounds.x1 = std::min (maxX + m + 1.0, w) / w;
    bounds.y1 = std::min (maxY + m + 1.0, h) / h;
    bounds.found = true;
    return bounds;
}

ProbeColour probeColour (std::span<const std::uint8_t> rgba, int width, int height, double cx, double cy, double radius) noexcept
{
    ProbeColour colour;
    if (! pictureFits (rgba, width, height) || ! std::isfinite (cx) || ! std::isfinite (cy) || ! std::isfinite (radius))
        return colour;
    // The disc's square, clipped to the picture (so a far-off disc costs nothing).
    const double x0 = std::max (std::floor (cx - radius), 0.0), x1 = std::min (std::ceil (cx + radius), width - 1.0);
    const double y0 = std::max (std::floor (cy - radius), 0.0), y1 = std::min (std::ceil (cy + radius), height - 1.0);
    double sum[3] {};
    long count = 0;
    for (double y = y0; y <= y1; ++y)
        for (double x = x0; x <= x1; ++x)
        {
            if (std::hypot (x + 0.5 - cx, y + 0.5 - cy) > radius)
                continue;
            const std::size_t at = (static_cast<std::size_t> (y) * static_cast<std::size_t> (width) + static_cast<std::size_t> (x)) * 4;
            for (int c = 0; c < 3; ++c)
                sum[c] += rgba[at + static_cast<std::size_t> (c)] / 255.0;
            ++count;
        }
    if (count == 0)
        return colour;
    colour = { sum[0] / count, sum[1] / count, sum[2] / count, true };
    return colour;
}
} // namespace kestruneamp::quor
