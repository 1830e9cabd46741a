#include "editions/b/world/QuorHash.h"
#include "editions/b/world/QuorTables.h"
#include "editions/b/world/QuorWorld.h"

#include "windscreen/SceneMath.h"

#include <algorithm>
#include <cmath>

// The world's plumes, the lava fountains in the paterae's lakes, the lava flows traced across the
// plain and the feature map the ground reads for the flows and the red and white deposits.
namespace kestruneamp::quor
{
namespace ts = kestruneamp::tallowby;

namespace
{
constexpr double pi = 3.141592653589793;
constexpr std::size_t cells = std::size_t (featureSize) * featureSize;

// The first and last cell whose centre lies in [lo, hi] along one axis, clamped to the grid; the
// range is empty when first > last.
struct CellRange
{
    int first, last;
};

CellRange cellRange (double lo, double hi, double corner)
{
    const double a = std::floor ((lo - corner) / featureCell - 0.5);
    const double b = std::ceil ((hi - corner) / featureCell - 0.5);
    return { static_cast<int> (std::clamp (a, 0.0, featureSize - 1.0)), static_cast<int> (std::clamp (b, -1.0, featureSize - 1.0)) };
}

double cellCentreX (int i) noexcept { return featureCornerX + (i + 0.5) * featureCell; }
double cellCentreZ (int j) noexcept { return featureCornerZ + (j + 0.5) * featureCell; }

std::uint8_t quantise (double v) noexcept
{
    return static_cast<std::uint8_t> (std::floor (255.0 * std::clamp (v, 0.0, 1.0) + 0.5));
}

std::vector<FlowSource> flowSources (const QuorWorld& world)
{
    std::vector<FlowSource> sources;
    for (const auto& p : world.paterae)
    {
        if (! (p.lakeFraction > 0.0))
            continue;
        const int n = p.primary ? 4 : (p.floorRadius > 60.0 ? 2 : 1);
        const Vec2 near = loopPointAtAngle (loopAngleAt (nearestLoopPoint (p.x, p.z).arc));
        const double away = ts::atan2 (p.z - near.z, p.x - near.x);
        for (int j = 0; j < n; ++j)
        {
            const double m = j + 10.0 * p.index;
            FlowSource s;
            s.heading = away + (j - (n - 1) / 2.0) * 0.9 + (streamHash (m, 0x575e11d5u) - 0.5) * 0.5;
            const double reach = p.floorRadius + p.wallWidth / 2.0;
            s.x = p.x + ts::cos (s.heading) * reach;
            s.z = p.z + ts::sin (s.heading) * reach;
            s.width = p.primary ? 34.0 : 22.0;
            s.length = p.primary ? 900.0 : 420.0 + 300.0 * streamHash (m, 0xf325d349u);
            s.freshness = p.wakeLevel < 0.3 ? 0.85 + 0.15 * streamHash (m, 0x0c7cc080u) : 0.35;
            s.seed = m;
            s.patera = p.index;
            sources.push_back (s);
        }
    }
    const double length = loopLength();
    for (const auto& row : roadsideFlowTable)
    {
        const double arc = row.arcFraction * length;
        const Vec2 at = offsetLoopPoint (arc, row.offset);
        const Vec2 normal = loopNormalAtAngle (loopAngleAt (arc));
        const double sign = row.offset < 0.0 ? -1.0 : 1.0;
        FlowSource s;
        s.x = at.x;
        s.z = at.z;
        s.heading = ts::atan2 (sign * normal.z, sign * normal.x);
        s.width = 16.0;
        s.length = row.length;
        s.freshness = 1.0;
        s.seed = std::floor (row.arcFraction * 1000.0 + 0.5) + 900.0;
        s.roadside = true;
        sources.push_back (s);
    }
    for (int k = 0; k < 7; ++k)
    {
        const double bearing = (20.0 + 51.0 * k) * pi / 180.0;
        const double distance = 1300.0 + 500.0 * streamHash (k, 0x90a745e2u);
        FlowSource s;
        s.x = loopCentreX + distance * ts::cos (bearing);
        s.z = loopCentreZ + distance * ts::sin (bearing);
        s.heading = 2.0 * pi * streamHash (k, 0xdad3a6ebu);
        s.width = 30.0;
        s.length = 700.0;
        s.freshness = 0.12;
        s.seed = 1500.0 + k;
        sources.push_back (s);
    }
    return sources;
}

// The road's signed distance grows fastest along this heading (away from the road).
double headingAwayFromRoad (double x, double z, double d)
{
    const double gx = (exactRoadDistance (x + 1.5, z) - exactRoadDistance (x - 1.5, z)) / 3.0;
    const double gz = (exactRoadDistance (x, z + 1.5) - exactRoadDistance (x, z - 1.5)) / 3.0;
    const double sign = d < 0.0 ? -1.0 : 1.0;
    return ts::atan2 (sign * gz, sign * gx);
}

void drawFlow (const LavaFlow& flow, std::vector<float>& distance, std::vector<float>& freshness)
{
    for (std::size_t k = 1; k < flow.points.size(); ++k)
    {
        const FlowPoint& a = flow.points[k - 1];
        const FlowPoint& b = flow.points[k];
        const double widen = 0.5 * std::max (a.width, b.width) + 26.0;
        const CellRange columns = cellRange (std::min (a.x, b.x) - widen, std::max (a.x, b.x) + widen, featureCornerX);
        const CellRange rows = cellRange (std::min (a.z, b.z) - widen, std::max (a.z, b.z) + widen, featureCornerZ);
        const double ex = b.x - a.x, ez = b.z - a.z;
        const double length2 = ex * ex + ez * ez;
        for (int j = rows.first; j <= rows.last; ++j)
            for (int i = columns.first; i <= columns.last; ++i)
            {
                const double cx = cellCentreX (i), cz = cellCentreZ (j);
                const double t = length2 > 0.0 ? std::clamp (((cx - a.x) * ex + (cz - a.z) * ez) / length2, 0.0, 1.0) : 0.0;
                const double sd = std::hypot (cx - (a.x + t * ex), cz - (a.z + t * ez)) - 0.5 * (a.width + t * (b.width - a.width));
                const auto cell = static_cast<std::size_t> (j) * featureSize + static_cast<std::size_t> (i);
                if (sd < distance[cell])
                {
                    distance[cell] = static_cast<float> (sd);
                    if (sd < 6.0)
                        freshness[cell] = static_cast<float> (flow.freshness);
                }
            }
    }
}
} // namespace

void QuorWorld::makePlumes()
{
    plumes.clear();
    for (const auto& row : plumeTable)
    {
        Plume p;
        p.name = row.name;
        p.polar = row.polar;
        p.height = row.height;
        p.wakeLevel = row.wakeLevel;
        p.peleType = row.peleType;
        p.idleLevel = row.idleLevel;
        p.tableArc = row.tableArc;
        p.hasTableArc = row.tableArc >= 0.0;
        if (row.polar)
        {
            p.bearing = row.bearingOrArc;
            p.centreDistance = row.distanceOrOffset;
            const double b = p.bearing * pi / 180.0;
            p.x = loopCentreX + p.centreDistance * ts::cos (b);
            p.z = loopCentreZ + p.centreDistance * ts::sin (b);
        }
        else
        {
            p.arcFraction = row.bearingOrArc;
            p.offset = row.distanceOrOffset;
            const Vec2 vent = offsetLoopPoint (p.arcFraction * loopLength(), p.offset);
            p.x = vent.x;
            p.z = vent.z;
        }
        p.ventHeight = plainHeight (*this, p.x, p.z);
        p.seed = p.historyRow = static_cast<std::int32_t> (plumes.size());
        p.ringRadius = (p.peleType ? 2.0 : 1.5) * p.height;
        const NearestLoopPoint near = nearestLoopPoint (p.x, p.z);
        p.nearestArc = near.arc;
        p.roadDistance = near.distance;
        plumes.push_back (std::move (p));
    }
}

void QuorWorld::makeFountains()
{
    fountains.clear();
    for (std::size_t k = 0; k < fountainTable.size(); ++k)
    {
        const auto& row = fountainTable[k];
        const Patera& p = paterae[static_cast<std::size_t> (row.patera)];
        const Vec2 near = loopPointAtAngle (loopAngleAt (nearestLoopPoint (p.x, p.z).arc));
        double ux = near.x - p.x, uz = near.z - p.z;
        double length = std::hypot (ux, uz);
        if (length == 0.0)
            length = 1.0;
        ux /= length;
        uz /= length;
        const double side = 0.2 * p.lakeRadius * (k % 2 == 1 ? 1.0 : -1.0);
        const double forward = p.lakeRadius * row.along * 0.85;
        LavaFountain f;
        f.patera = row.patera;
        f.along = row.along;
        f.height = row.height;
        f.wakeLevel = row.wakeLevel;
        f.seed = static_cast<std::int32_t> (k);
        f.x = p.x + forward * ux + side * -uz;
        f.z = p.z + forward * uz + side * ux;
        f.y = p.plainHeight - p.depth + 0.3;
        f.historyRow = static_cast<std::int32_t> (plumes.size() + k);
        fountains.push_back (f);
    }
}

LavaFlow traceFlow (const QuorWorld& world, const FlowSource& source)
{
    LavaFlow flow;
    flow.freshness = source.freshness;
    flow.roadside = source.roadside;
    if (! (source.length > 0.0))
        return flow;
    flow.points.push_back ({ source.x, source.z, 0.55 * source.width });
    double heading = source.heading, travelled = 0.0;
    for (int step = 0; travelled < source.length && step < 200; ++step, travelled += 22.0)
    {
        const double e = heading + (cellHash (source.seed, step, 506) - 0.5) * 0.55;
        const FlowPoint& last = flow.points.back();
        const double cx = last.x + 22.0 * ts::cos (e), cz = last.z + 22.0 * ts::sin (e);
        const double d = exactRoadDistance (cx, cz);
        if (std::abs (d) < 30.0)
        {
            heading = headingAwayFromRoad (cx, cz, d);
            continue;
        }
        const bool walled = std::any_of (world.paterae.begin(), world.paterae.end(), [&] (const Patera& p) { return p.index != source.patera && std::hypot (cx - p.x, cz - p.z) < p.floorRadius + p.wallWidth + 8.0; });
        if (walled)
            break;
        if (mesaField (world, cx, cz) > 0.672)
        {
            heading = cellHash (source.seed, step, 508) < 0.5 ? e + 0.9 : e - 0.9;
            continue;
        }
        const double t = travelled / source.length;
        const double w = (0.5 * ts::sin (pi * t) * (0.8 + 0.4 * cellHash (source.seed, step, 507)) + 0.55) * source.width * (1.0 - 0.45 * t);
        flow.points.push_back ({ cx, cz, w });
        heading = e;
    }
    return flow;
}

void QuorWorld::stampRing (std::vector<float>& layer, double x, double z, double radius, double width, double fill, double strength)
{
    const double reach = radius + 3.0 * width;
    const CellRange columns = cellRange (x - reach, x + reach, featureCornerX);
    const CellRange rows = cellRange (z - reach, z + reach, featureCornerZ);
    for (int j = rows.first; j <= rows.last; ++j)
        for (int i = columns.first; i <= columns.last; ++i)
        {
            const double e = std::hypot (cellCentreX (i) - x, cellCentreZ (j) - z);
            const double q = std::clamp (e / radius, 0.0, 1.0);
            const double ring = (e - radius) / width;
            const double value = (fill * (1.0 - (3.0 - 2.0 * q) * q * q) + ts::exp (-ring * ring)) * strength;
            auto& cell = layer[static_cast<std::size_t> (j) * featureSize + static_cast<std::size_t> (i)];
            cell = std::max (cell, static_cast<float> (value));
        }
}

void QuorWorld::makeFlowsAndFeatureMap()
{
    featureMap.assign (cells * 4, 0);
    lavaFlows.clear();
    std::vector<float> distance (cells, 24.0f), freshness (cells, 0.0f), red (cells, 0.0f), frost (cells, 0.0f);
    for (const auto& source : flowSources (*this))
    {
        LavaFlow flow = traceFlow (*this, source);
        if (flow.points.size() >= 3)
            lavaFlows.push_back (std::move (flow));
    }
    for (const auto& flow : lavaFlows)
        drawFlow (flow, distance, freshness);
    for (const auto& p : plumes)
    {
        if (p.peleType)
            stampRing (red, p.x, p.z, p.ringRadius, 0.16 * p.ringRadius, 0.22, 0.85);
        else
            stampRing (frost, p.x, p.z, p.ringRadius, 0.1 * p.ringRadius, 0.35, 0.75);
    }
    for (const auto& p : paterae)
    {
        if (p.skylight)
            continue;
        if (p.lakeFraction > 0.0)
            stampRing (red, p.x, p.z, p.floorRadius + p.wallWidth + 20.0, 0.2 * p.floorRadius + 26.0, 0.0, p.primary ? 0.75 : 0.55);
        else
            stampRing (frost, p.x, p.z, p.floorRadius + p.wallWidth + 24.0, 30.0, 0.0, 0.7);
    }
    for (std::size_t c = 0; c < cells; ++c)
    {
        const std::size_t row = c / featureSize, column = c % featureSize;
        std::uint8_t* texel = &featureMap[c * 4];
        if (row == 0 || column == 0 || row == featureSize - 1 || column == featureSize - 1)
        {
            texel[0] = 255;
            continue;
        }
        texel[0] = quantise (distance[c] / 48.0 + 0.5);
        texel[1] = quantise (freshness[c]);
        texel[2] = quantise (red[c]);
        texel[3] = quantise (frost[c]);
    }
}
} // namespace kestruneamp::quor
