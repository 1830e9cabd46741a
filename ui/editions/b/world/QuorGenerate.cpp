#include "editions/b/world/QuorTables.h"
#include "editions/b/world/QuorWorld.h"

#include "windscreen/SceneHash.h"
#include "windscreen/SceneMath.h"

#include <algorithm>
#include <cmath>

// The first phases of the world's generation: the four tiling maps, the road's height profile, the
// paterae and the skylight, and the road map; then the order of every phase.
namespace kestruneamp::quor
{
namespace ts = kestruneamp::tallowby;

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr std::size_t texels = std::size_t (mapSize) * mapSize;

// Normalises to [0, 1] by the values' own range, the factor rounded to single precision.
std::vector<double> normalised (std::vector<double> values)
{
    const auto [lo, hi] = std::minmax_element (values.begin(), values.end());
    const double low = *lo, range = *hi - *lo;
    const double factor = range > 0.0 ? static_cast<double> (static_cast<float> (1.0 / range)) : 0.0;
    for (auto& v : values)
        v = (v - low) * factor;
    return values;
}

std::uint8_t byteOf (double unit) noexcept
{
    return static_cast<std::uint8_t> (std::clamp (std::trunc (255.0 * unit), 0.0, 255.0));
}
} // namespace

void QuorWorld::generate()
{
    if (generated)
        return;
    try
    {
        makeBaseMap();
        makeDetailMap();
        makeNoiseMap();
        makeCellsMap();
        loopArcTable();
        makeRoadProfile();
        makePaterae();
        placeSkylight();
        makeRoadMap();
        generated = true;
        makePlumes();
        makeFountains();
        makeFlowsAndFeatureMap();
        makeHardwareSites();
        makeBases();
        makeActivityHistory();
        resetRunningState();
    }
    catch (...)
    {
        // A half-made world is never stepped: the next call starts again from the first phase.
        generated = false;
        throw;
    }
}

void QuorWorld::makeBaseMap()
{
    const Grid maps[4] = { fractalMap (7101, 2, 0.5), fractalMap (7202, 2, 0.54), fractalMap (7303, 1, 0.66), fractalMap (7404, 1, 0.52) };
    baseMap.assign (texels * 4, 0.0f);
    for (std::size_t i = 0; i < texels; ++i)
        for (std::size_t c = 0; c < 4; ++c)
            baseMap[i * 4 + c] = halfRound (maps[c][i]);
}

void QuorWorld::makeDetailMap()
{
    const auto toDouble = [] (const Grid& g) { return normalised (std::vector<double> (g.begin(), g.end())); };
    const std::vector<double> p = toDouble (diamondSquare (5505, 0.62));
    const std::vector<double> q = toDouble (diamondSquare (5606, 0.55));
    const auto at = [] (const std::vector<double>& g, int row, int column) { return g[static_cast<std::size_t> ((row & 255) * mapSize + (column & 255))]; };
    const auto slope = [] (double difference) { return static_cast<std::uint8_t> (std::trunc (std::clamp (127.0 * 4.0 * difference, -127.0, 127.0) + 128.0)); };
    detailMap.assign (texels * 4, 0);
    for (int y = 0; y < mapSize; ++y)
        for (int x = 0; x < mapSize; ++x)
        {
            auto* texel = &detailMap[static_cast<std::size_t> (y * mapSize + x) * 4];
            texel[0] = slope (at (p, y, x + 1) - at (p, y, x - 1));
            texel[1] = slope (at (p, y + 1, x) - at (p, y - 1, x));
            texel[2] = byteOf (at (p, y, x));
            texel[3] = byteOf (at (q, y, x));
        }
}

void QuorWorld::makeNoiseMap()
{
    std::vector<double> channels[4];
    for (auto& c : channels)
        c.resize (texels);
    for (int y = 0; y < mapSize; ++y)
        for (int x = 0; x < mapSize; ++x)
        {
            const double u = x / 256.0, v = y / 256.0;
            const auto n = [u, v] (double period, std::uint32_t seed) { return valueNoise (u, v, period, period, seed); };
            const auto i = static_cast<std::size_t> (y * mapSize + x);
            channels[0][i] = (n (4, 1101) + 0.5 * n (8, 9020) + 0.25 * n (16, 16939) + 0.125 * n (32, 24858) + 0.0625 * n (64, 32777)) / 1.9375;
            channels[1][i] = (n (8, 1202) + 0.5 * n (16, 9121) + 0.25 * n (32, 17040) + 0.125 * n (64, 24959)) / 1.875;
            channels[2][i] = (n (16, 1303) + 0.35 * n (32, 9222)) / 1.35;
            channels[3][i] = n (64, 1404);
        }
    noiseMap.assign (texels * 4, 0);
    for (std::size_t c = 0; c < 4; ++c)
    {
        const std::vector<double> unit = normalised (std::move (channels[c]));
        for (std::size_t i = 0; i < texels; ++i)
            noiseMap[i * 4 + c] = byteOf (unit[i]);
    }
}

void QuorWorld::makeCellsMap()
{
    cellsMap.assign (texels * 4, 0);
    for (int y = 0; y < mapSize; ++y)
        for (int x = 0; x < mapSize; ++x)
            for (int k = 0; k < 4; ++k)
                cellsMap[static_cast<std::size_t> (y * mapSize + x) * 4 + static_cast<std::size_t> (k)] = byteOf (ts::hcell (x, y, static_cast<std::uint32_t> (7 + k)));
}

void QuorWorld::makeRoadProfile()
{
    constexpr int n = roadProfileSize;
    std::vector<double> raw (n);
    for (int k = 0; k < n; ++k)
    {
        const Vec2 p = loopPointAtAngle (twoPi * k / n);
        raw[static_cast<std::size_t> (k)] = (baseAt2400 (*this, p.x, p.z, 0) - 0.5) * 0.6 * 26.0;
    }
    const int w = static_cast<int> (std::floor (200.0 / loopLength() * n + 0.5));
    roadProfile.assign (n, 0.0);
    for (int k = 0; k < n; ++k)
    {
        double sum = 0.0;
        for (int j = k - w; j <= k + w; ++j)
            sum += raw[static_cast<std::size_t> (((j % n) + n) % n)];
        roadProfile[static_cast<std::size_t> (k)] = sum / (2 * w + 1);
    }
}

void QuorWorld::makePaterae()
{
    paterae.clear();
    const double length = loopLength();
    for (const auto& row : pateraTable)
    {
        Patera p;
        p.name = row.name;
        p.arcFraction = row.arcFraction;
        p.offset = row.offset;
        p.floorRadius = row.floorRadius;
        p.wallWidth = row.wallWidth;
        p.depth = row.depth;
        p.rimHeight = row.rimHeight;
        p.lakeFraction = row.lakeFraction;
        p.wakeLevel = row.wakeLevel;
        p.primary = row.primary;
        p.byRoad = row.byRoad;
        p.index = static_cast<std::int32_t> (paterae.size());
        const Vec2 centre = offsetLoopPoint (row.arcFraction * length, row.offset);
        p.x = centre.x;
        p.z = centre.z;
        p.plainHeight = plainHeight (*this, p.x, p.z);
        p.outerRadius = p.floorRadius + p.wallWidth + std::max (0.45 * p.floorRadius, 30.0);
        p.lakeRadius = p.lakeFraction * p.floorRadius;
        paterae.push_back (std::move (p));
    }
}

bool QuorWorld::standardSkylightTest (const QuorWorld& world, double x, double z)
{
    for (const auto& p : world.paterae)
        if (std::hypot (x - p.x, z - p.z) <= p.floorRadius + p.wallWidth + 420.0)
            return false;
    if (! (mesaField (world, x, z) < 0.62))
        return false;
    double lo = 1e300, hi = -1e300;
    for (int j = 0; j < 8; ++j)
    {
        const double angle = j * 0.7853981633974483;
        const double h = plainHeight (world, x + 30.0 * ts::cos (angle), z + 30.0 * ts::sin (angle));
        lo = std::min (lo, h);
        hi = std::max (hi, h);
    }
    return hi - lo < 2.5;
}

void QuorWorld::placeSkylight (SkylightTest accept)
{
    const double length = loopLength();
    const double s0 = 0.47 * length;
    double arc = s0;
    Vec2 centre = offsetLoopPoint (s0, 38.0);
    for (int k = 0; k < 80; ++k)
    {
        const double sign = k % 2 == 1 ? 1.0 : -1.0;
        const double s = wrapArc (s0 + sign * std::ceil (k / 2.0) * 8.0);
        const Vec2 candidate = offsetLoopPoint (s, 38.0);
        if (accept (*this, candidate.x, candidate.z))
        {
            arc = s;
            centre = candidate;
            break;
        }
    }
    skylightArc = arc;
    Patera p;
    p.name = "the skylight";
    p.arcFraction = arc / length;
    p.floorRadius = 11.0;
    p.wallWidth = 2.0;
    p.depth = 15.0;
    p.rimHeight = 0.4;
    p.wakeLevel = 9.0;
    p.skylight = true;
    p.index = static_cast<std::int32_t> (paterae.size());
    p.x = centre.x;
    p.z = centre.z;
    p.plainHeight = plainHeight (*this, p.x, p.z);
    p.outerRadius = 18.0;
    paterae.push_back (std::move (p));
}

void QuorWorld::makeRoadMap()
{
    roadMap.assign (texels * 4, 0.0f);
    constexpr int n = roadProfileSize;
    for (int j = 0; j < mapSize; ++j)
        for (int i = 0; i < mapSize; ++i)
        {
            const double x = roadMapCornerX + (i + 0.5) * 12.5, z = roadMapCornerZ + (j + 0.5) * 12.5;
            const double dx = x - loopCentreX, dz = z - loopCentreZ;
            const double rho = std::sqrt (dx * dx + dz * dz);
            const double theta = ts::atan2 (dz, dx);
            const auto [r, dr] = loopRadius (theta);
            float* texel = &roadMap[static_cast<std::size_t> (j * mapSize + i) * 4];
            texel[0] = halfRound (r * (r - rho) / std::sqrt (r * r + dr * dr));

            const double u = theta / twoPi;
            const double inner = 1.0 + (u - std::trunc (u));
            const double f = (inner - std::trunc (inner)) * n;
            const int k = static_cast<int> (std::floor (f)) % n;
            const double t = f - std::floor (f);
            texel[1] = halfRound ((1.0 - t) * roadProfile[static_cast<std::size_t> (k)] + t * roadProfile[static_cast<std::size_t> ((k + 1) % n)]);

            double bestReach = 9.0;
            int best = -1;
            for (const auto& p : paterae)
            {
                const double e = std::hypot (x - p.x, z - p.z) - (p.floorRadius + p.wallWidth + 175.0);
                if (e < bestReach)
                {
                    bestReach = e;
                    best = p.index;
                }
            }
            texel[2] = static_cast<float> (best + 1);
        }
}

Vec2 offsetLoopPoint (double arc, double offset)
{
    const double theta = loopAngleAt (arc);
    const Vec2 p = loopPointAtAngle (theta);
    const Vec2 n = loopNormalAtAngle (theta);
    return { p.x + offset * n.x, p.z + offset * n.z };
}

void QuorWorld::placeRover() noexcept
{
    const double theta = loopAngleAt (travel);
    const Vec2 p = loopPointAtAngle (theta);
    const Vec2 n = loopNormalAtAngle (theta);
    const Vec2 t = loopTangentAtAngle (theta);
    cameraX = p.x + lateralOffset * n.x;
    cameraZ = p.z + lateralOffset * n.z;
    heading = ts::atan2 (t.x, -t.z) + 0.8 * ts::atan2 (lateralVelocity, std::max (speed, 2.0));
}
} // namespace kestruneamp::quor
