#include "editions/b/world/QuorHash.h"
#include "editions/b/world/QuorScene.h"

#include "windscreen/SceneMath.h"

#include <algorithm>
#include <cmath>

// The scene's instance lists: the hardware standing about the camera, the rocks, the plume hulls
// and the emitters of plumes, fountains and bursts. Placement decisions are remembered per cell;
// culling and the emitters are worked out every frame.
namespace kestruneamp::quor
{
namespace ts = kestruneamp::tallowby;

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double hardwareCell = 70.0;
constexpr double hardwareWrap = 48000.0 / 70.0;
constexpr double rockCell = 4.5;
constexpr double moonGravity = 1.796;

double fraction (double v) noexcept
{
    return v - std::floor (v);
}

// The camera's view on the plane: its position and forward direction.
struct Eye
{
    double x, z, forwardX, forwardZ;

    double distance (double px, double pz) const noexcept { return std::hypot (px - x, pz - z); }
    double ahead (double px, double pz) const noexcept { return (px - x) * forwardX + (pz - z) * forwardZ; }
};

Eye eyeOf (const QuorWorld& world) noexcept
{
    return { world.cameraX, world.cameraZ, ts::sin (world.heading), -ts::cos (world.heading) };
}

// Whether something of reach A at distance d counts for the frame: not past 3400 m beyond its
// reach, and ahead of the camera once it is 30 m beyond it.
bool withinReach (const Eye& eye, double x, double z, double reach) noexcept
{
    const double d = eye.distance (x, z);
    if (! (d - reach < 3400.0))
        return false;
    return d < reach + 30.0 || eye.ahead (x, z) > 0.55 * d - reach;
}

double hardwareHash (double column, double row, std::uint32_t seed) noexcept
{
    const auto wrap = [] (double v) { return std::fmod (std::fmod (v, hardwareWrap) + hardwareWrap, hardwareWrap); };
    return cellHash (wrap (column), wrap (row), seed);
}

bool overLake (const QuorWorld& world, double x, double z) noexcept
{
    for (const auto& p : world.paterae)
        if (p.lakeFraction > 0.0 && std::hypot (x - p.x, z - p.z) < p.floorRadius)
            return true;
    return false;
}

void appendPiece (std::vector<float>& list, const HardwarePlacement& p, double originX, double originZ)
{
    const float values[] = { static_cast<float> (p.x - originX), static_cast<float> (p.y), static_cast<float> (p.z - originZ), static_cast<float> (p.yaw), static_cast<float> (p.scale),
                             static_cast<float> (p.leanX), static_cast<float> (p.leanZ), static_cast<float> (p.seed) };
    list.insert (list.end(), std::begin (values), std::end (values));
}

void placeHardware (QuorWorld& world)
{
    const CellKey key = hardwareCellOf (world.cameraX, world.cameraZ);
    if (world.hardwareCellKey == key)
        return;
    world.hardwareCellKey = key;
    for (auto& list : world.hardwareByKind)
    {
        list.clear();
        list.reserve (maxHardwarePerKind);
    }
    for (std::int64_t r = key.row - 20; r < key.row + 20; ++r)
        for (std::int64_t c = key.column - 20; c < key.column + 20; ++c)
        {
            auto known = world.hardwareMemo.find ({ c, r });
            const HardwarePlacement* piece = known.known ? known.thing : world.hardwareMemo.remember ({ c, r }, decideHardwareCell (world, c, r));
            if (piece != nullptr)
                world.hardwareByKind[static_cast<std::size_t> (piece->kind)].push_back (*piece);
        }
    const auto near = [&world] (const HardwarePlacement& p, double within) { return std::abs (p.x - world.cameraX) <= within && std::abs (p.z - world.cameraZ) <= within; };
    const auto file = [&world] (const HardwarePlacement& p) {
        if (p.kind >= 0 && p.kind < hardwareKinds)
            world.hardwareByKind[static_cast<std::size_t> (p.kind)].push_back (p);
    };
    for (const auto& site : world.hardwareSites)
        for (const auto& p : site.pieces)
            if (near (p, 1400.0))
                file (p);
    for (const auto& base : world.bases)
        for (const auto& p : base.pieces)
            if (near (p, 1460.0))
                file (p);
}

void cullHardware (SceneFrame& frame, const QuorWorld& world)
{
    const Eye eye = eyeOf (world);
    const double originX = frame.values.origin[0], originZ = frame.values.origin[1];
    const double boxX = eye.x + 110.0 * eye.forwardX, boxZ = eye.z + 110.0 * eye.forwardZ;
    for (std::size_t kind = 0; kind < world.hardwareByKind.size(); ++kind)
    {
        const auto& pieces = world.hardwareByKind[kind];
        auto& entry = frame.hardware[kind];
        const auto visible = [&eye] (const HardwarePlacement& p) {
            const double d = eye.distance (p.x, p.z);
            return d < 2200.0 && (d < 55.0 || eye.ahead (p.x, p.z) > 0.55 * d - 25.0);
        };
        int listed = 0;
        for (const auto& p : pieces)
            if (listed < maxHardwarePerKind && visible (p))
            {
                appendPiece (entry.instances, p, originX, originZ);
                ++listed;
            }
        entry.shown = listed;
        for (const auto& p : pieces)
            if (listed < maxHardwarePerKind && ! visible (p) && std::abs (p.x - boxX) <= 160.0 && std::abs (p.z - boxZ) <= 160.0)
            {
                appendPiece (entry.instances, p, originX, originZ);
                ++listed;
            }
        entry.cast = listed;
    }
}

void placeRocks (SceneFrame& frame, QuorWorld& world)
{
    const Eye eye = eyeOf (world);
    const auto column0 = static_cast<std::int64_t> (std::floor (eye.x / rockCell));
    const auto row0 = static_cast<std::int64_t> (std::floor (eye.z / rockCell));
    for (std::int64_t r = row0 - 19; r <= row0 + 19; ++r)
        for (std::int64_t c = column0 - 19; c <= column0 + 19; ++c)
        {
            const double cx = (static_cast<double> (c) + 0.5) * rockCell, cz = (static_cast<double> (r) + 0.5) * rockCell;
            const double o = eye.distance (cx, cz);
            if (o > 89.0 || (o > 14.0 && eye.ahead (cx, cz) < 0.35 * o - 4.0))
                continue;
            auto known = world.rockMemo.find ({ c, r });
            const RockPlacement* rock = known.known ? known.thing : world.rockMemo.remember ({ c, r }, decideRockCell (world, c, r));
            if (rock != nullptr)
            {
                RockPlacement relative = *rock;
                relative.x -= frame.values.origin[0];
                relative.z -= frame.values.origin[1];
                fileRock (frame, relative);
            }
        }
}

void listHulls (SceneFrame& frame, QuorWorld& world)
{
    const Eye eye = eyeOf (world);
    auto& candidates = world.hullScratch;
    candidates.clear();
    candidates.reserve (world.plumes.size());
    for (const auto& plume : world.plumes)
    {
        const double d = eye.distance (plume.x, plume.z);
        if (! historyRowAwake (world, plume.historyRow) || ! (d <= 9000.0) || ! withinReach (eye, plume.x, plume.z, 100.0 + 1.05 * plume.ringRadius))
            continue;
        HullCandidate candidate;
        const double side = 2.0 + 1.04 * plume.ringRadius;
        candidate.aroundCamera = std::abs (plume.x - eye.x) < side && std::abs (plume.z - eye.z) < side && world.eyeHeight < 2.0 + 1.06 * plume.height + plume.ventHeight;
        candidate.distance = d;
        candidate.hull = { static_cast<float> (plume.x - frame.values.origin[0]),
                           static_cast<float> (plume.ventHeight),
                           static_cast<float> (plume.z - frame.values.origin[1]),
                           static_cast<float> (plume.height),
                           static_cast<float> (plume.ringRadius),
                           plume.peleType ? 0.0f : 1.0f,
                           static_cast<float> (plume.historyRow),
                           static_cast<float> (fraction (0.377 * plume.seed)),
                           overLake (world, plume.x, plume.z) ? 1.0f : 0.3f,
                           static_cast<float> (2.0 * std::sqrt (2.0 * plume.height / moonGravity)),
                           0.0f,
                           0.0f };
        // Stable insertion: those around the camera first, then far before near.
        const auto before = [] (const HullCandidate& a, const HullCandidate& b) { return a.aroundCamera != b.aroundCamera ? a.aroundCamera : a.distance > b.distance; };
        auto at = candidates.end();
        while (at != candidates.begin() && before (candidate, *(at - 1)))
            --at;
        candidates.insert (at, candidate);
    }
    for (const auto& candidate : candidates)
    {
        if (frame.hulls.size() >= static_cast<std::size_t> (maxHulls))
            break;
        frame.hulls.push_back (candidate.hull);
        if (candidate.aroundCamera)
            ++frame.hullsAroundCamera;
    }
}

void listEmitters (SceneFrame& frame, const QuorWorld& world)
{
    const Eye eye = eyeOf (world);
    const double originX = frame.values.origin[0], originZ = frame.values.origin[1];
    const auto add = [] (std::vector<EmitterInstance>& list, const EmitterInstance& emitter) {
        if (list.size() < static_cast<std::size_t> (maxEmitters))
            list.push_back (emitter);
    };
    for (const auto& plume : world.plumes)
    {
        if (! historyRowAwake (world, plume.historyRow) || ! (eye.distance (plume.x, plume.z) <= 9000.0) || ! withinReach (eye, plume.x, plume.z, 200.0 + 1.2 * plume.ringRadius))
            continue;
        add (frame.vents,
             { static_cast<float> (plume.x - originX), static_cast<float> (plume.ventHeight), static_cast<float> (plume.z - originZ), 0.0f, static_cast<float> (plume.height),
               plume.peleType ? 0.0f : 1.0f, static_cast<float> (fraction (0.05 + 0.137 * plume.seed)), static_cast<float> (plume.historyRow),
               overLake (world, plume.x, plume.z) ? 1.0f : 0.25f, 0.0f, 1.0f, 0.0f });
    }
    for (const auto& fountain : world.fountains)
    {
        if (! historyRowAwake (world, fountain.historyRow) || ! withinReach (eye, fountain.x, fountain.z, 2.0 * fountain.height))
            continue;
        add (frame.fountains,
             { static_cast<float> (fountain.x - originX), static_cast<float> (fountain.y), static_cast<float> (fountain.z - originZ), 1.0f, static_cast<float> (fountain.height), 0.0f,
               static_cast<float> (fraction (0.11 + 0.293 * fountain.seed)), static_cast<float> (fountain.historyRow), 1.0f, 0.0f, 1.0f, 0.0f });
    }
    for (const auto& burst : world.bursts)
    {
        if (! (burst.age >= 0.0 && burst.age <= 7.5))
            continue;
        add (frame.bursts,
             { static_cast<float> (burst.x - originX), static_cast<float> (burst.y), static_cast<float> (burst.z - originZ), 2.0f, 0.0f,
               static_cast<float> (burst.size == 0.0 ? 10.0 : burst.size), static_cast<float> (fraction (0.0517 * burst.seed)), 0.0f, 0.0f, static_cast<float> (burst.age),
               static_cast<float> (burst.strength), 0.0f });
    }
}
} // namespace

void SceneFrame::reset() noexcept
{
    values = SceneValues {};
    for (auto& entry : hardware)
    {
        entry.shown = entry.cast = 0;
        entry.instances.clear();
    }
    bigRocks.clear();
    smallRocks.clear();
    hulls.clear();
    hullsAroundCamera = 0;
    vents.clear();
    fountains.clear();
    bursts.clear();
}

CellKey hardwareCellOf (double x, double z) noexcept
{
    return { static_cast<std::int64_t> (std::floor (x / hardwareCell)), static_cast<std::int64_t> (std::floor (z / hardwareCell)) };
}

bool historyRowAwake (const QuorWorld& world, std::int32_t row) noexcept
{
    const auto start = static_cast<std::size_t> (row) * activityTicks;
    if (row < 0 || start + activityTicks > world.activityHistory.size())
        return false;
    return std::any_of (world.activityHistory.begin() + static_cast<std::ptrdiff_t> (start), world.activityHistory.begin() + static_cast<std::ptrdiff_t> (start + activityTicks),
                        [] (std::uint8_t v) { return v >= 2; });
}

std::optional<HardwarePlacement> decideHardwareCell (const QuorWorld& world, std::int64_t column, std::int64_t row) noexcept
{
    const auto c = static_cast<double> (column), r = static_cast<double> (row);
    const auto h = [c, r] (std::uint32_t seed) { return hardwareHash (c, r, seed); };
    constexpr std::nullopt_t none = std::nullopt;
    if (! (h (602) <= 0.008))
        return none;
    const double x = (c + 0.2 + 0.6 * h (603)) * hardwareCell;
    const double z = (r + 0.2 + 0.6 * h (604)) * hardwareCell;
    if (! (std::abs (sampleRoadMap (world, x, z).distance) >= 17.0))
        return none;
    double nearestRim = 1e300;
    for (const auto& p : world.paterae)
    {
        const double d = std::hypot (x - p.x, z - p.z);
        if (d < 12.0 + p.floorRadius + p.wallWidth)
            return none;
        nearestRim = std::min (nearestRim, d - p.floorRadius - p.wallWidth);
    }
    for (const auto& plume : world.plumes)
        if (std::hypot (x - plume.x, z - plume.z) < 40.0)
            return none;
    const bool nearPatera = nearestRim < 140.0;
    const double k = h (605);
    int kind = 4;
    if (! (nearPatera && k < 0.6))
        kind = k < 0.27 ? 0 : k < 0.5 ? 1
                          : k < 0.72  ? 2
                          : k < 0.9   ? 3
                                      : 4;
    const double footprint = kind == 0 ? 3.0 : 4.0;
    double lo = 1e300, hi = -1e300;
    for (int i = 0; i < 8; ++i)
    {
        const double a = i * twoPi / 8.0;
        const double g = groundHeight (world, x + footprint * ts::cos (a), z + footprint * ts::sin (a));
        lo = std::min (lo, g);
        hi = std::max (hi, g);
    }
    if (! (hi - lo <= 2.2))
        return none;
    const FeatureSample lava = featureAt (world, x, z);
    const bool engulfed = lava.flowLevel < -2.0 && lava.freshness > 0.3;
    const double lean = engulfed ? 0.22 : 0.04;
    const double sink = engulfed ? 1.0 + 1.6 * h (608) : 0.05 + 0.3 * h (608);
    double ground = groundHeight (world, x, z);
    for (int i = 0; i < 6; ++i)
    {
        const double a = i * twoPi / 6.0;
        ground = std::min (ground, groundHeight (world, x + 2.5 * ts::cos (a), z + 2.5 * ts::sin (a)));
    }
    HardwarePlacement p;
    p.kind = kind;
    p.x = x;
    p.z = z;
    p.y = ground - sink;
    p.yaw = twoPi * h (606);
    p.scale = 0.9 + 0.25 * h (607);
    p.leanX = (h (609) - 0.5) * lean;
    p.leanZ = (h (610) - 0.5) * lean;
    p.engulfed = engulfed ? 1 : 0;
    p.present = 0;
    p.group = c;
    p.part = r;
    p.seed = h (611);
    return p;
}

std::optional<RockPlacement> decideRockCell (const QuorWorld& world, std::int64_t column, std::int64_t row) noexcept
{
    const auto c = static_cast<double> (column), r = static_cast<double> (row);
    const auto h = [c, r] (std::uint32_t seed) { return cellHash (c, r, seed); };
    if (! (h (41) <= 0.3))
        return std::nullopt;
    const double x = (c + 0.15 + 0.7 * h (42)) * rockCell;
    const double z = (r + 0.15 + 0.7 * h (43)) * rockCell;
    const double size = h (44) > 0.97 ? 1.2 + 1.6 * h (45) : 0.18 + 0.55 * h (45) * h (45);
    if (! (std::abs (sampleRoadMap (world, x, z).distance) >= size + 4.5) || calderaFieldAt (world, x, z).weight > 0.5)
        return std::nullopt;
    RockPlacement rock;
    rock.x = x;
    rock.z = z;
    rock.scaleX = size * (1.0 + 0.4 * h (47));
    rock.scaleY = size * (0.75 + 0.45 * h (48));
    rock.scaleZ = size * (1.0 + 0.35 * h (49));
    rock.yaw = twoPi * h (46);
    rock.y = groundHeight (world, x, z) - 0.12 * rock.scaleY;
    const FeatureSample lava = featureAt (world, x, z);
    rock.tint = h (50) + (lava.flowLevel < 0.0 && lava.freshness > 0.3 ? 2.0 : 0.0);
    return rock;
}

void fileRock (SceneFrame& frame, const RockPlacement& rock) noexcept
{
    auto& list = rock.scaleX < 0.45 ? frame.smallRocks : frame.bigRocks;
    if (list.size() >= static_cast<std::size_t> (maxRocksPerList) * 8)
        return;
    const float values[] = { static_cast<float> (rock.x), static_cast<float> (rock.y), static_cast<float> (rock.z), static_cast<float> (rock.yaw), static_cast<float> (rock.scaleX),
                             static_cast<float> (rock.scaleY), static_cast<float> (rock.scaleZ), static_cast<float> (rock.tint) };
    list.insert (list.end(), std::begin (values), std::end (values));
}

void buildSceneFrame (SceneFrame& frame, QuorWorld& world)
{
    frame.reset();
    for (auto& entry : frame.hardware)
        entry.instances.reserve (maxHardwarePerKind * 8);
    frame.bigRocks.reserve (maxRocksPerList * 8);
    frame.smallRocks.reserve (maxRocksPerList * 8);
    frame.hulls.reserve (maxHulls);
    frame.vents.reserve (maxEmitters);
    frame.fountains.reserve (maxEmitters);
    frame.bursts.reserve (maxEmitters);
    if (! std::isfinite (world.cameraX) || ! std::isfinite (world.cameraZ) || std::abs (world.cameraX) > 1e15 || std::abs (world.cameraZ) > 1e15)
        return;

    fillCameraAndLight (frame.values, world);
    fillLavaLightsAndLamps (frame.values, world);
    fillPaterae (frame.values, world);
    placeHardware (world);
    cullHardware (frame, world);
    placeRocks (frame, world);
    fillMoonsGlowAndTravel (frame.values, world);
    listHulls (frame, world);
    listEmitters (frame, world);
    fillSunInView (frame.values, world);
}
} // namespace kestruneamp::quor
