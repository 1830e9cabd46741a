#include "editions/b/world/QuorTerrain.h"

#include "editions/b/world/QuorWorld.h"
#include "windscreen/SceneHash.h"
#include "windscreen/SceneMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestruneamp::quor
{
namespace ts = kestruneamp::tallowby;

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The larger difference times √(1 + (smaller / larger)²): no overflow, no underflow.
double hypotenuse (double dx, double dz) noexcept
{
    const double a = std::abs (dx), b = std::abs (dz);
    const double larger = std::max (a, b), smaller = std::min (a, b);
    if (larger == 0.0)
        return 0.0;
    const double ratio = smaller / larger;
    return larger * std::sqrt (1.0 + ratio * ratio);
}

// An index of a tiling map: floor of p, wrapped into [0, size).
int wrapIndex (double p, int size) noexcept
{
    double i = std::fmod (std::floor (p), static_cast<double> (size));
    if (i < 0.0)
        i += size;
    return static_cast<int> (i) % size;
}

// The mulberry32 stream the diamond-square displacements come from.
struct Mulberry
{
    std::uint32_t state;

    std::uint32_t next() noexcept
    {
        state += 0x6D2B79F5u;
        std::uint32_t t = (state ^ (state >> 15)) * (state | 1u);
        t ^= t + (t ^ (t >> 7)) * (t | 61u);
        return t ^ (t >> 14);
    }

    float displacement (float amplitude) noexcept
    {
        const float unit = static_cast<float> (static_cast<double> (next()) * 0x1p-32);
        const float centred = unit * 2.0f - 1.0f;
        return centred * amplitude;
    }
};

void normaliseGrid (Grid& grid) noexcept
{
    const auto [lo, hi] = std::minmax_element (grid.begin(), grid.end());
    const float low = *lo;
    const float range = *hi - low;
    const float scale = range > 0.0f ? 1.0f / range : 0.0f;
    for (auto& v : grid)
        v = (v - low) * scale;
}
} // namespace

double smoothstep (double x) noexcept
{
    const double t = clampKeep (x, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

double clampKeep (double x, double lo, double hi) noexcept
{
    return x < lo ? lo : (x > hi ? hi : x);
}

float halfRound (double value) noexcept
{
    if (std::isnan (value))
        return std::numeric_limits<float>::quiet_NaN();
    if (std::abs (value) >= 65504.0)
        return std::copysign (65504.0f, static_cast<float> (value));
    double quantum = 0x1p-24;
    if (std::abs (value) >= 0x1p-14)
    {
        int e = 0;
        std::frexp (value, &e); // |value| in [2^(e-1), 2^e)
        quantum = std::ldexp (1.0, e - 11);
    }
    const double rounded = std::floor (value / quantum + 0.5) * quantum; // ties toward +∞
    return static_cast<float> (std::clamp (rounded, -65504.0, 65504.0));
}

LoopRadius loopRadius (double theta) noexcept
{
    const double a = 2.0 * theta + 2.8623, b = 3.0 * theta + 2.1, c = 5.0 * theta + 4.0, d = 7.0 * theta + 1.3;
    return { 760.0 + 200.0 * ts::cos (a) + 40.0 * ts::cos (b) + 22.0 * ts::cos (c) + 10.0 * ts::cos (d),
             -400.0 * ts::sin (a) - 120.0 * ts::sin (b) - 110.0 * ts::sin (c) - 70.0 * ts::sin (d) };
}

Vec2 loopPointAtAngle (double theta) noexcept
{
    const double r = loopRadius (theta).r;
    return { loopCentreX + r * ts::cos (theta), loopCentreZ + r * ts::sin (theta) };
}

Vec2 loopTangentAtAngle (double theta) noexcept
{
    const auto [r, dr] = loopRadius (theta);
    const double c = ts::cos (theta), s = ts::sin (theta);
    return { dr * c - r * s, dr * s + r * c };
}

Vec2 loopNormalAtAngle (double theta) noexcept
{
    const Vec2 t = loopTangentAtAngle (theta);
    double length = std::sqrt (t.x * t.x + t.z * t.z);
    if (length == 0.0)
        length = 1.0;
    return { -t.z / length, t.x / length };
}

const std::array<double, loopArcSteps + 1>& loopArcTable()
{
    static const std::array<double, loopArcSteps + 1> table = [] {
        std::array<double, loopArcSteps + 1> arcs {};
        Vec2 previous = loopPointAtAngle (0.0);
        for (int i = 1; i <= loopArcSteps; ++i)
        {
            const Vec2 p = loopPointAtAngle (i * 0x1p-13 * twoPi);
            arcs[static_cast<std::size_t> (i)] = arcs[static_cast<std::size_t> (i - 1)] + hypotenuse (p.x - previous.x, p.z - previous.z);
            previous = p;
        }
        return arcs;
    }();
    return table;
}

double loopLength()
{
    return loopArcTable()[loopArcSteps];
}

double wrapArc (double s)
{
    const double length = loopLength();
    return std::fmod (std::fmod (s, length) + length, length);
}

double loopAngleAt (double s)
{
    const auto& arcs = loopArcTable();
    const double wrapped = wrapArc (s);
    int lo = 0, hi = loopArcSteps;
    while (hi - lo > 1)
    {
        const int mid = (lo + hi) / 2;
        if (wrapped >= arcs[static_cast<std::size_t> (mid)])
            lo = mid;
        else
            hi = mid;
    }
    const double span = std::max (arcs[static_cast<std::size_t> (lo + 1)] - arcs[static_cast<std::size_t> (lo)], 1e-9);
    return (lo + (wrapped - arcs[static_cast<std::size_t> (lo)]) / span) * 0x1p-13 * twoPi;
}

NearestLoopPoint nearestLoopPoint (double x, double z)
{
    const double length = loopLength();
    double best = 0.0, smallest = 1e18;
    const auto consider = [&] (double a) {
        const Vec2 p = loopPointAtAngle (loopAngleAt (a));
        const double dx = p.x - x, dz = p.z - z;
        const double d2 = dx * dx + dz * dz;
        if (d2 < smallest)
        {
            smallest = d2;
            best = a;
        }
    };
    for (int k = 0; 5.0 * k < length; ++k)
        consider (5.0 * k);
    const double start = best - 5.0;
    for (int k = 0; start + 0.25 * k <= best + 5.0; ++k)
        consider (start + 0.25 * k);
    return { std::fmod (std::fmod (best, length) + length, length), std::sqrt (smallest) };
}

double exactRoadDistance (double x, double z) noexcept
{
    const double dx = x - loopCentreX, dz = z - loopCentreZ;
    const double rho = std::sqrt (dx * dx + dz * dz);
    const auto [r, dr] = loopRadius (ts::atan2 (dz, dx));
    return r * (r - rho) / std::sqrt (r * r + dr * dr);
}

Grid diamondSquare (std::uint32_t seed, double roughness)
{
    Grid grid (mapSize * mapSize, 0.0f);
    const auto at = [&grid] (int row, int column) -> float& { return grid[static_cast<std::size_t> ((row & 255) * mapSize + (column & 255))]; };
    Mulberry random { seed };
    float amplitude = 1.0f;
    const float rough = static_cast<float> (roughness);
    for (int b = mapSize;; b /= 2)
    {
        const int h = b / 2;
        for (int g = 0; g < mapSize; g += b)
            for (int i = 0; i < mapSize; i += b)
            {
                const float sum = at (g, i) + at (g, i + b) + at (g + b, i) + at (g + b, i + b);
                at (g + h, i + h) = 0.25f * sum + random.displacement (amplitude);
            }
        for (int l = 0; l < mapSize; l += h)
            for (int i = (l & h) == 0 ? h : 0; i < mapSize; i += b)
            {
                const float sum = at (l, i - h) + at (l, i + h) + at (l - h, i) + at (l + h, i);
                at (l, i) = 0.25f * sum + random.displacement (amplitude);
            }
        amplitude = amplitude * rough;
        if (b <= 3)
            break;
    }
    return grid;
}

Grid fractalMap (std::uint32_t seed, int passes, double roughness)
{
    Grid p = diamondSquare (seed, roughness);
    Grid smeared (p.size());
    const auto at = [] (const Grid& g, int row, int column) { return g[static_cast<std::size_t> ((row & 255) * mapSize + (column & 255))]; };
    for (int pass = 0; pass < std::max (passes, 1); ++pass)
    {
        for (int j = 0; j < mapSize; ++j)
            for (int k = 0; k < mapSize; ++k)
            {
                const float first = 0.5f * at (p, j, k) + 0.25f * at (p, j - 2, k + 3);
                smeared[static_cast<std::size_t> (j * mapSize + k)] = first + 0.25f * at (p, j + 4, k - 2);
            }
        p.swap (smeared);
    }
    normaliseGrid (p);
    return p;
}

double valueNoise (double u, double v, double periodU, double periodV, std::uint32_t seed) noexcept
{
    const auto lattice = [] (double c, double period) -> std::int32_t {
        const double w = std::fmod (std::fmod (c, period) + period, period);
        if (! std::isfinite (w))
            return 0;
        return static_cast<std::int32_t> (static_cast<std::uint32_t> (static_cast<std::int64_t> (w)));
    };
    const double x = u * periodU, y = v * periodV;
    const double fx = std::floor (x), fy = std::floor (y);
    const std::int32_t c0 = lattice (fx, periodU), c1 = lattice (fx + 1.0, periodU);
    const std::int32_t r0 = lattice (fy, periodV), r1 = lattice (fy + 1.0, periodV);
    const auto corner = [seed] (std::int32_t c, std::int32_t r) { return static_cast<double> (ts::hcell (c, r, seed)); };
    const double sx = smoothstep (x - fx), sy = smoothstep (y - fy);
    const double row0 = corner (c0, r0) + (corner (c1, r0) - corner (c0, r0)) * sx;
    const double row1 = corner (c0, r1) + (corner (c1, r1) - corner (c0, r1)) * sx;
    return row0 + (row1 - row0) * sy;
}

std::array<double, 4> sampleBaseMap (const QuorWorld& world, double p, double q) noexcept
{
    const double px = p * mapSize - 0.5, qz = q * mapSize - 0.5;
    if (! std::isfinite (px) || ! std::isfinite (qz) || world.baseMap.size() < std::size_t (mapSize * mapSize * 4))
        return { nan, nan, nan, nan };
    const int i0 = wrapIndex (px, mapSize), j0 = wrapIndex (qz, mapSize);
    const int i1 = (i0 + 1) % mapSize, j1 = (j0 + 1) % mapSize;
    const double wx = px - std::floor (px), wz = qz - std::floor (qz);
    const auto texel = [&world] (int i, int j, int c) { return static_cast<double> (world.baseMap[static_cast<std::size_t> ((j * mapSize + i) * 4 + c)]); };
    std::array<double, 4> out {};
    for (int c = 0; c < 4; ++c)
    {
        const double top = texel (i0, j0, c) + (texel (i1, j0, c) - texel (i0, j0, c)) * wx;
        const double bottom = texel (i0, j1, c) + (texel (i1, j1, c) - texel (i0, j1, c)) * wx;
        out[static_cast<std::size_t> (c)] = top + (bottom - top) * wz;
    }
    return out;
}

namespace
{
// Bilinear of a clamped (non-tiling) map: texel coordinates clamped to [0, size − 1], the lower
// index at most size − 2, so the last texel is reached exactly.
template <typename Texel>
double clampedSample (double p, double q, int size, Texel texel) noexcept
{
    p = std::clamp (p, 0.0, size - 1.0);
    q = std::clamp (q, 0.0, size - 1.0);
    const int i = std::min (static_cast<int> (std::floor (p)), size - 2);
    const int j = std::min (static_cast<int> (std::floor (q)), size - 2);
    const double wx = p - i, wz = q - j;
    const double top = texel (i, j) + (texel (i + 1, j) - texel (i, j)) * wx;
    const double bottom = texel (i, j + 1) + (texel (i + 1, j + 1) - texel (i, j + 1)) * wx;
    return top + (bottom - top) * wz;
}
} // namespace

RoadSample sampleRoadMap (const QuorWorld& world, double x, double z) noexcept
{
    const double p = (x - roadMapCornerX) / roadMapSide * mapSize - 0.5;
    const double q = (z - roadMapCornerZ) / roadMapSide * mapSize - 0.5;
    if (std::isnan (p) || std::isnan (q) || world.roadMap.size() < std::size_t (mapSize * mapSize * 4))
        return { nan, nan };
    const auto channel = [&world] (int c) {
        return [&world, c] (int i, int j) { return static_cast<double> (world.roadMap[static_cast<std::size_t> ((j * mapSize + i) * 4 + c)]); };
    };
    return { clampedSample (p, q, mapSize, channel (0)), clampedSample (p, q, mapSize, channel (1)) };
}

FeatureSample featureAt (const QuorWorld& world, double x, double z) noexcept
{
    const double p = (x - featureCornerX) / featureCell - 0.5;
    const double q = (z - featureCornerZ) / featureCell - 0.5;
    if (std::isnan (p) || std::isnan (q) || world.featureMap.size() < std::size_t (featureSize * featureSize * 4))
        return { nan, nan, nan, nan };
    double v[4];
    for (int c = 0; c < 4; ++c)
        v[c] = clampedSample (p, q, featureSize, [&world, c] (int i, int j) { return world.featureMap[static_cast<std::size_t> ((j * featureSize + i) * 4 + c)] / 255.0; });
    return { (v[0] - 0.5) * 48.0, v[1], v[2], v[3] };
}

CalderaField calderaFieldAt (const QuorWorld& world, double x, double z) noexcept
{
    const double column = std::floor ((x - roadMapCornerX) / roadMapSide * mapSize);
    const double row = std::floor ((z - roadMapCornerZ) / roadMapSide * mapSize);
    if (! (column >= 0.0 && column < mapSize && row >= 0.0 && row < mapSize) || world.roadMap.empty())
        return { 0.0, 0.0, 0.0 };
    const double stored = world.roadMap[static_cast<std::size_t> ((static_cast<int> (row) * mapSize + static_cast<int> (column)) * 4 + 2)];
    const double k = std::floor (stored + 0.5);
    if (! (k > 0.0) || k > static_cast<double> (world.paterae.size()))
        return { 0.0, 0.0, 0.0 };
    const Patera& p = world.paterae[static_cast<std::size_t> (k) - 1];
    const double R = p.floorRadius, W = p.wallWidth, D = p.depth, H = p.rimHeight, O = p.outerRadius, Y = p.plainHeight;
    const double d = std::sqrt ((x - p.x) * (x - p.x) + (z - p.z) * (z - p.z));
    const double push = 0.16 * (1.0 - smoothstep ((d - R - W) / 160.0));
    if (d >= O)
        return { 0.0, 0.0, push };
    if (d < R + W)
        return { Y - D + (D + H) * smoothstep ((d - R) / W), 1.0, push };
    const double t = (d - R - W) / (O - R - W);
    return { Y + H * (1.0 - t) * (1.0 - t), 1.0 - smoothstep (t), push };
}

double terrainHeight (const QuorWorld& world, double x, double z, double ad) noexcept
{
    const auto a = sampleBaseMap (world, x / 2400.0, z / 2400.0);
    const auto b = sampleBaseMap (world, x / 300.0 + 0.37, z / 300.0 + 0.61);
    const auto c = sampleBaseMap (world, x / 48.0 + 0.71, z / 48.0 + 0.13);
    const FeatureSample f = featureAt (world, x, z);
    const CalderaField caldera = calderaFieldAt (world, x, z);
    const double plain = (a[0] - 0.5) * 26.0 + (b[0] - 0.5) * 5.0;
    const double m = 0.86 * a[1] + 0.14 * b[1] - 0.11 * (1.0 - smoothstep ((ad - 30.0) / 130.0)) - caldera.push;
    const double mesa = (28.0 * smoothstep ((m - 0.684) / 0.032) + 16.0 * smoothstep ((m - 0.768) / 0.024)) * (0.9 + 0.2 * b[2]);
    const double fine = (c[2] - 0.5) * 0.9 + (c[0] - 0.5) * 0.35;
    const double lobe = 1.5 * smoothstep (-f.flowLevel / 5.0);
    const double T = plain + mesa + fine + lobe;
    return T + (caldera.height - T) * caldera.weight;
}

double groundHeight (const QuorWorld& world, double x, double z) noexcept
{
    const RoadSample road = sampleRoadMap (world, x, z);
    const double ad = std::abs (road.distance);
    const double t = terrainHeight (world, x, z, ad);
    return road.height + (t - road.height) * smoothstep ((ad - 6.5) / 38.5)
           - 0.1 * smoothstep ((ad - 4.0) / 1.2) * (1.0 - smoothstep ((ad - 6.0) / 3.0));
}

double baseAt2400 (const QuorWorld& world, double x, double z, int channel) noexcept
{
    return sampleBaseMap (world, x / 2400.0, z / 2400.0)[static_cast<std::size_t> (channel)];
}

double baseAt300 (const QuorWorld& world, double x, double z, int channel) noexcept
{
    return sampleBaseMap (world, x / 300.0 + 0.37, z / 300.0 + 0.61)[static_cast<std::size_t> (channel)];
}

double plainHeight (const QuorWorld& world, double x, double z) noexcept
{
    return static_cast<float> ((baseAt2400 (world, x, z, 0) - 0.5) * 26.0 + (baseAt300 (world, x, z, 0) - 0.5) * 5.0);
}

double mesaField (const QuorWorld& world, double x, double z) noexcept
{
    return 0.86 * baseAt2400 (world, x, z, 1) + 0.14 * baseAt300 (world, x, z, 1);
}
} // namespace kestruneamp::quor
