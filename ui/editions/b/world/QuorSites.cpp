#include "editions/b/world/QuorHash.h"
#include "editions/b/world/QuorTables.h"
#include "editions/b/world/QuorWorld.h"

#include "windscreen/SceneMath.h"

#include <algorithm>
#include <cmath>
#include <string>

// The last phases of the world's generation: the hardware along the road, the bases, the activity
// history and the reset of the running state that puts the rover on the road. Every placement
// searches along the road for flat ground clear of what the earlier phases made.
namespace kestruneamp::quor
{
namespace ts = kestruneamp::tallowby;

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double eighthTurn = 0.7853981633974483;

double ringSpread (const QuorWorld& world, Vec2 at, double radius)
{
    double lo = 1e300, hi = -1e300;
    for (int j = 0; j < 8; ++j)
    {
        const double h = groundHeight (world, at.x + radius * ts::cos (j * eighthTurn), at.z + radius * ts::sin (j * eighthTurn));
        lo = std::min (lo, h);
        hi = std::max (hi, h);
    }
    return hi - lo;
}

bool clearOfWorld (const QuorWorld& world, Vec2 at, double margin)
{
    for (const auto& p : world.paterae)
        if (! (std::hypot (at.x - p.x, at.z - p.z) > p.floorRadius + p.wallWidth + margin))
            return false;
    for (const auto& p : world.plumes)
        if (! (std::hypot (at.x - p.x, at.z - p.z) > 60.0))
            return false;
    return true;
}

// Flat, clear and off the lava: the test each of a hardware site's three points must pass.
bool siteGround (const QuorWorld& world, Vec2 at, double ringRadius)
{
    return ringSpread (world, at, ringRadius) < 1.1 && clearOfWorld (world, at, 18.0) && featureAt (world, at.x, at.z).flowLevel > 3.0;
}

Vec2 unitTangentAt (double arc)
{
    const Vec2 t = loopTangentAtAngle (loopAngleAt (arc));
    double length = std::hypot (t.x, t.z);
    if (length == 0.0)
        length = 1.0;
    return { t.x / length, t.z / length };
}

HardwarePlacement piece (std::int32_t kind, Vec2 at, double y, double yaw, double scale, double leanX, double leanZ)
{
    HardwarePlacement p;
    p.kind = kind;
    p.x = at.x;
    p.z = at.z;
    p.y = y;
    p.yaw = yaw;
    p.scale = scale;
    p.leanX = leanX;
    p.leanZ = leanZ;
    p.present = 1;
    return p;
}
} // namespace

double QuorWorld::lowestGround (double x, double z, double radius) const noexcept
{
    double lowest = groundHeight (*this, x, z);
    for (int j = 0; j < 8; ++j)
        lowest = std::min (lowest, groundHeight (*this, x + radius * ts::cos (j * eighthTurn), z + radius * ts::sin (j * eighthTurn)));
    return lowest;
}

void QuorWorld::makeHardwareSites()
{
    hardwareSites.clear();
    const double length = loopLength();
    for (std::size_t r = 0; r < hardwareSiteTable.size(); ++r)
    {
        const auto& row = hardwareSiteTable[r];
        const double side = row.side, s0 = row.arcFraction * length;
        for (int a = 0; a < 60; ++a)
        {
            const double s = wrapArc (s0 + (a % 2 == 1 ? 1.0 : -1.0) * std::ceil (a / 2.0) * 6.0);
            const Vec2 pa = offsetLoopPoint (s, side * (row.large ? 21.0 : 15.0));
            const Vec2 pb = offsetLoopPoint (s + 13.0, side * 26.0);
            const Vec2 pc = offsetLoopPoint (s - 16.0, side * 36.0);
            if (! siteGround (*this, pa, row.large ? 9.0 : 3.5) || ! siteGround (*this, pb, 3.0) || ! siteGround (*this, pc, 3.5))
                continue;

            const double key = static_cast<double> (r);
            HardwareSite site;
            site.arc = s;
            site.name = "site " + std::to_string (r + 1);
            if (row.large)
            {
                const Vec2 q = offsetLoopPoint (s - 25.0, 0.0);
                const double yaw = ts::atan2 (pa.z - q.z, pa.x - q.x) + (streamHash (key, 0x7a8730a8u) < 0.5 ? pi : 0.0);
                site.pieces.push_back (piece (5, pa, lowestGround (pa.x, pa.z, 5.0) - 0.12, yaw, 1.0, 0.03, (streamHash (key, 0x0290924fu) - 0.5) * 0.02));
            }
            else
            {
                site.pieces.push_back (piece (row.kind == 3 ? 2 : 3, pa, lowestGround (pa.x, pa.z, 2.5) - 0.12, 2.0 * pi * streamHash (key, 0x68997fa2u), 1.0, 0.02, 0.01));
            }
            site.pieces.push_back (piece (4, pb, lowestGround (pb.x, pb.z, 2.5) - 0.1, 2.0 * pi * streamHash (key, 0xa32936d4u), 1.0, 0.0, 0.0));
            site.pieces.push_back (piece (row.kind, pc, lowestGround (pc.x, pc.z, 2.5) - 0.15, 2.0 * pi * streamHash (key, 0x664ca8b5u), 0.95, 0.02, -0.02));
            for (std::size_t part = 0; part < site.pieces.size(); ++part)
            {
                auto& p = site.pieces[part];
                p.group = -1000.0 - key;
                p.part = static_cast<double> (part);
                p.seed = streamHash (7.0 * key + static_cast<double> (part), 0x3a4ddcd0u);
            }
            hardwareSites.push_back (std::move (site));
            break;
        }
    }
}

namespace
{
// The lake whose shore comes nearest the road gets the observatory on its rim.
Base lakeBase (QuorWorld& world, const BaseRow& row)
{
    Patera* lake = nullptr;
    double nearest = 0.0;
    for (auto& p : world.paterae)
    {
        if (! (p.lakeFraction > 0.0))
            continue;
        const double reach = std::abs (exactRoadDistance (p.x, p.z)) - p.lakeRadius;
        if (lake == nullptr || reach < nearest)
        {
            lake = &p;
            nearest = reach;
        }
    }
    Base base;
    base.name = row.name;
    if (lake == nullptr)
        return base;
    const double arc = nearestLoopPoint (lake->x, lake->z).arc;
    const Vec2 shore = offsetLoopPoint (arc, 0.0);
    const Vec2 t = unitTangentAt (arc);
    const double phi = ts::atan2 (shore.z - lake->z, shore.x - lake->x);
    const double a = ts::cos (phi) * t.x + ts::sin (phi) * t.z > 0.0 ? phi - 1.15 : phi + 1.15;
    const double reach = lake->floorRadius + lake->wallWidth + 6.5;
    const Vec2 at { lake->x + reach * ts::cos (a), lake->z + reach * ts::sin (a) };
    lake->depth = std::max (lake->depth, 8.0);
    base.pieces.push_back (piece (row.kind, at, groundHeight (world, at.x, at.z), a - pi / 2.0, 1.0, 0.0, 0.0));
    base.arc = nearestLoopPoint (at.x, at.z).arc;
    base.reach = 75.0;
    base.radius = 30.0;
    return base;
}

bool baseClear (const QuorWorld& world, Vec2 at, double radius)
{
    for (const auto& site : world.hardwareSites)
        for (const auto& p : site.pieces)
            if (std::hypot (at.x - p.x, at.z - p.z) <= radius + 40.0)
                return false;
    for (const auto& b : world.bases)
        if (! b.pieces.empty() && std::hypot (at.x - b.pieces[0].x, at.z - b.pieces[0].z) <= radius + b.radius + 40.0)
            return false;
    for (const auto& p : world.paterae)
        if (! p.skylight && std::hypot (at.x - p.x, at.z - p.z) <= radius + p.floorRadius + p.wallWidth + 15.0)
            return false;
    for (const auto& p : world.plumes)
        if (std::hypot (at.x - p.x, at.z - p.z) <= radius + 60.0)
            return false;
    return true;
}
} // namespace

void QuorWorld::makeBases()
{
    bases.clear();
    const double length = loopLength();
    for (const auto& row : baseTable)
    {
        if (row.atLake)
        {
            Base base = lakeBase (*this, row);
            if (! base.pieces.empty())
                bases.push_back (std::move (base));
            continue;
        }
        const double s0 = row.arcFraction * length;
        const double radius = 0.5 * std::hypot (row.width, row.depth);
        const Patera* skylight = nullptr;
        for (const auto& p : paterae)
            if (p.skylight)
                skylight = &p;
        for (int a = 0; a < 320; ++a)
        {
            const int k = a / 2;
            const double s = wrapArc (s0 + (k % 2 == 1 ? 1.0 : -1.0) * std::ceil (k / 2.0) * 8.0);
            const double side = a % 2 == 0 ? row.side : -row.side;
            const Vec2 t = unitTangentAt (s);
            const double yaw = ts::atan2 (-side * t.z, -side * t.x);
            Vec2 at {};
            double y = 0.0, arc = s;
            if (row.kind == 7 && skylight != nullptr)
            {
                at = { skylight->x, skylight->z };
                y = skylight->plainHeight + 0.4;
                arc = skylightArc;
            }
            else
            {
                at = offsetLoopPoint (s, side * row.offset);
                if (! baseClear (*this, at, radius))
                    continue;
                double lo = 1e300, hi = -1e300;
                const double c = ts::cos (yaw), sn = ts::sin (yaw);
                for (int i = -1; i <= 1; ++i)
                    for (int j = -1; j <= 1; ++j)
                    {
                        const double h = groundHeight (*this, at.x + i * row.width / 2.0 * c + j * row.depth / 2.0 * -sn,
                                                       at.z + i * row.width / 2.0 * sn + j * row.depth / 2.0 * c);
                        lo = std::min (lo, h);
                        hi = std::max (hi, h);
                    }
                if (! (hi - lo <= 4.0) || ! (featureAt (*this, at.x, at.z).flowLevel >= 22.0))
                    continue;
                y = lo + 0.2;
            }
            Base base;
            base.name = row.name;
            base.arc = arc;
            base.reach = row.reach > 0.0 ? row.reach : 75.0;
            base.radius = radius;
            base.pieces.push_back (piece (row.kind, at, y, yaw, 1.0, 0.0, 0.0));
            if (row.annex)
            {
                const double c = ts::cos (yaw), sn = ts::sin (yaw);
                const Vec2 annex { at.x + row.annexAlong * c - row.annexAcross * sn, at.z + row.annexAlong * sn + row.annexAcross * c };
                base.pieces.push_back (piece (5, annex, groundHeight (*this, annex.x, annex.z) - 0.12, yaw + pi / 2.0 + 0.22, 1.0, 0.01, -0.02));
            }
            bases.push_back (std::move (base));
            break;
        }
    }
    for (std::size_t b = 0; b < bases.size(); ++b)
        for (std::size_t p = 0; p < bases[b].pieces.size(); ++p)
        {
            auto& part = bases[b].pieces[p];
            part.group = -2000.0 - static_cast<double> (b);
            part.part = static_cast<double> (p);
            part.seed = streamHash (5.0 * static_cast<double> (b) + static_cast<double> (p), 0x22f2e6d7u);
        }
}

void QuorWorld::makeActivityHistory()
{
    activityHistory.assign (std::size_t (activityRows) * activityTicks, 0);
}

void QuorWorld::resetRunningState()
{
    travel = 0.0;
    lateralOffset = 1.9;
    lateralVelocity = 0.0;
    cameraX = cameraZ = 0.0;
    heading = 0.0;
    pitch = -0.03490658503988659;
    eyeHeight = 0.0;
    odometer = 0.0;
    clock = 0.0;
    speed = 4.5;
    gear = 1;
    parked = lastParked = false;
    launch.reset();
    smoothedDrive = 0.0;
    smoothedBlend = 1.0;
    smoothedSnow = 0.2;
    activityDrive = 0.0;
    activityLevel = 0.18;
    hitAge = 10000.0;
    hitStrength = 0.0;
    hitCount = 0;
    bursts.clear();
    dialReading = 0.13;
    dialRate = 0.0;
    dialWander = 0.0;
    hitEnergy = 0.0;
    refreshSky();
    placeRover();
}

void QuorWorld::refreshSky()
{
    sky = skyState (smoothedDrive, smoothedBlend);
    sunK = sky.sunShare * sky.sunGate;
    darkness = sky.darkness;
    dashboardDaylight = sky.dashboardDaylight;
}
} // namespace kestruneamp::quor
