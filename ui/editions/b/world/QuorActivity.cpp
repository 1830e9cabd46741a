#include "editions/b/world/QuorWorld.h"

#include "windscreen/SceneMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

// How the moon answers the bass: a hit throws lava bursts from the vents and lakes ahead and
// raises the activity, and every plume and fountain keeps a quarter-second history of how awake it
// was, which its shader animates.
namespace kestruneamp::quor
{
namespace ts = kestruneamp::tallowby;

void BurstList::push (const Burst& burst) noexcept
{
    if (count < capacity)
        items[count++] = burst;
}

void BurstList::popFront() noexcept
{
    if (count == 0)
        return;
    std::move (items.begin() + 1, items.begin() + static_cast<std::ptrdiff_t> (count), items.begin());
    --count;
}

double gearSpeedOf (int gear) noexcept
{
    return gear < 2 ? 4.5 : 9.5;
}

int activityTick (double clock) noexcept
{
    const double ticks = std::floor (std::fmod (clock, 100000.0) * 4.0);
    if (! std::isfinite (ticks))
        return 0;
    return static_cast<int> (((static_cast<long long> (ticks) % activityTicks) + activityTicks) % activityTicks);
}

void spawnBursts (QuorWorld& world, double strength) noexcept
{
    const double s = std::isnan (strength) ? 0.0 : std::clamp (strength, 0.0, 1.0);
    world.hitAge = 0.0;
    world.hitStrength = s;
    world.hitCount += 1;
    world.hitEnergy = std::min (world.hitEnergy + s, 3.0);
    world.activityDrive = std::min (world.activityDrive + 0.065 * s, 1.6);

    struct Candidate
    {
        double x, y, z, weight, size, distance;
    };
    // Nine plumes and at most nine lakes: a fixed buffer keeps the hit free of allocation.
    std::array<Candidate, 32> found {};
    std::size_t count = 0;
    const double fx = ts::sin (world.heading), fz = -ts::cos (world.heading);
    const auto consider = [&] (double x, double y, double z, double weight, double size) {
        const double dx = x - world.cameraX, dz = z - world.cameraZ;
        const double d = std::sqrt (dx * dx + dz * dz);
        if (d < 2500.0 && dx * fx + dz * fz > 0.45 * d && count < found.size())
            found[count++] = { x, y, z, weight, size, d };
    };
    for (const auto& p : world.plumes)
        consider (p.x, p.ventHeight, p.z, 1.0, 12.0);
    for (const auto& p : world.paterae)
        if (p.lakeFraction > 0.0)
            consider (p.x, p.plainHeight - p.depth, p.z, 0.6, p.lakeRadius);
    // Nearest first, equals in candidate order; an insertion sort, since a stable sort may take a
    // buffer from the heap.
    for (std::size_t i = 1; i < count; ++i)
        for (std::size_t j = i; j > 0 && found[j].distance < found[j - 1].distance; --j)
            std::swap (found[j], found[j - 1]);
    for (std::size_t i = 0; i < std::min<std::size_t> (count, 3); ++i)
    {
        const Candidate& c = found[i];
        Burst burst;
        burst.x = c.x;
        burst.y = c.y;
        burst.z = c.z;
        burst.age = -0.25 - 0.12 * static_cast<double> (i);
        burst.strength = c.weight * world.hitStrength;
        burst.size = c.size;
        burst.seed = static_cast<std::int32_t> ((static_cast<long long> (i) + 7LL * world.hitCount) % 97);
        world.bursts.push (burst);
    }
    while (world.bursts.size() > BurstList::kept)
        world.bursts.popFront();
}

void recordActivity (QuorWorld& world, int tick) noexcept
{
    if (tick < 0 || tick >= activityTicks || world.activityHistory.size() < std::size_t (activityRows) * activityTicks)
        return;
    const double level = world.activityLevel;
    const auto store = [&world, tick] (std::int32_t row, double value) {
        if (row >= 0 && row < activityRows)
            world.activityHistory[static_cast<std::size_t> (row) * activityTicks + static_cast<std::size_t> (tick)] = static_cast<std::uint8_t> (std::clamp (std::floor (value + 0.5), 0.0, 255.0));
    };
    for (const auto& p : world.plumes)
        store (p.historyRow, std::max (p.idleLevel, smoothstep ((level - p.wakeLevel) / 0.3)) * 255.0);
    for (const auto& f : world.fountains)
        store (f.historyRow, smoothstep ((level - f.wakeLevel) / 0.2) * 255.0);
}

double dialIdleTarget (const QuorWorld& world) noexcept
{
    const double t = world.clock;
    return 0.009 * ts::sin (1.9477874452256718 * t) + 0.005 * ts::sin (5.215043804959056 * t + 1.7)
           + 0.003 * ts::sin (12.377875055143784 * t + 0.6) + 0.007 * world.dialWander + 0.13;
}

void settleWorld (QuorWorld& world) noexcept
{
    if (world.parked)
    {
        world.lateralOffset = 5.4;
        world.speed = 0.0;
    }
    else
    {
        world.speed = gearSpeedOf (std::clamp (world.gear, 1, 2));
    }
    world.smoothedDrive = world.driveTarget;
    world.smoothedBlend = world.blendTarget;
    world.smoothedSnow = world.snowTarget;
    world.refreshSky();
    world.activityLevel = 0.18 + 0.82 * smoothstep (world.activityDrive);
    for (int tick = 0; tick < activityTicks; ++tick)
        recordActivity (world, tick);
    world.lastTick = activityTick (world.clock);
    recordActivity (world, world.lastTick);
    world.placeRover();
    if (world.hitEnergy < 0.001)
    {
        world.dialReading = std::clamp (dialIdleTarget (world), 0.0, 1.0);
        world.dialRate = 0.0;
    }
}
} // namespace kestruneamp::quor
