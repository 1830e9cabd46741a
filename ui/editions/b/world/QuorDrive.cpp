#include "editions/b/world/QuorDrive.h"

#include "windscreen/SceneHash.h"
#include "windscreen/SceneMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

namespace kestruneamp::quor
{
namespace ts = kestruneamp::tallowby;

namespace
{
constexpr double laneOffset = 1.9;
constexpr double roadsideOffset = 5.4;
constexpr double basePitch = -0.03490658503988659;

double ease (double dt, double tau) noexcept
{
    return 1.0 - ts::exp (-dt / tau);
}
} // namespace

int dialSubsteps (double dt) noexcept
{
    return std::max (1, static_cast<int> (std::ceil (240.0 * dt)));
}

QuorDrive::QuorDrive (Art sources) : art (std::move (sources))
{
    if (art.dashboard)
    {
        const auto picture = art.dashboard();
        mask = HitMask::fromPicture (picture.width, picture.height, picture.rgba);
    }
}

QuorDrive::~QuorDrive() = default;

std::unique_ptr<tallowby::Drive> newQuorDrive (Art art)
{
    return std::make_unique<QuorDrive> (std::move (art));
}

void QuorDrive::setGear (int gear)
{
    world.gear = gear < 2 ? 1 : 2;
}

void QuorDrive::setParked (bool parked)
{
    world.parked = parked;
}

void QuorDrive::hear (float level, float)
{
    if (lit)
        peak = std::max (peak, std::abs (level));
}

void QuorDrive::setListening (bool on)
{
    if (! on && lit)
    {
        world.hitAge = 10000.0;
        world.hitStrength = 0.0;
        world.bursts.clear();
        world.hitEnergy = 0.0;
    }
    lit = on;
    if (! on)
    {
        peak = 0.0f;
        follower = 0.0;
    }
}

bool QuorDrive::ensureWorld() noexcept
{
    if (world.generated)
        return true;
    const int gear = world.gear;
    const bool parked = world.parked;
    try
    {
        world.generate();
    }
    catch (...)
    {
        error = "the world could not be generated: out of memory";
        return false;
    }
    world.gear = std::clamp (gear == 0 ? 1 : gear, 1, 2);
    world.parked = parked;
    takeOverKnobs (true);
    settleWorld (world);
    world.tilt = -0.05235987755982988;
    publishGlow();
    return true;
}

void QuorDrive::takeOverKnobs (bool force) noexcept
{
    const double values[3] = { driveValue.load(), blendValue.load(), presenceValue.load() };
    double* targets[3] = { &world.driveTarget, &world.blendTarget, &world.snowTarget };
    for (std::size_t i = 0; i < 3; ++i)
    {
        if (! force && std::bit_cast<std::uint64_t> (values[i]) == std::bit_cast<std::uint64_t> (lastSeen[i]))
            continue;
        lastSeen[i] = values[i];
        *targets[i] = std::isnan (values[i]) ? 0.0 : std::clamp (values[i], 0.0, 1.0);
    }
}

void QuorDrive::publishGlow() noexcept
{
    glowLevel.exchange (static_cast<float> (1.0 - world.dashboardDaylight));
}

void QuorDrive::listenForHits (double dt) noexcept
{
    float level = (20.0f * std::log10 (std::max (peak, 1e-6f)) + 50.0f) / 38.0f;
    level = std::isnan (level) ? level : std::clamp (level, 0.0f, 1.0f);
    const double rise = level - follower;
    if (rise > 0.28 && driverClock - lastHitTime > 0.14)
    {
        lastHitTime = driverClock;
        spawnBursts (world, std::clamp (1.6 * rise, 0.3, 1.0));
    }
    follower += ease (dt, 0.06) * (level - follower);
}

void QuorDrive::moveRover (double dt) noexcept
{
    QuorWorld& w = world;
    const double g = gearSpeedOf (w.gear);
    bool stop = w.parked;
    if (w.parked == w.lastParked)
    {
        if (w.launch && w.launch->gear != w.gear)
            w.launch.reset();
    }
    else
    {
        w.lastParked = w.parked;
        w.launch.reset();
        if (! w.parked)
            w.launch = Launch { 0.0, w.speed, w.lateralOffset, w.gear, 4.0 + 0.3 * std::max (0.0, g - 4.5) };
    }
    if (w.launch)
    {
        Launch& l = *w.launch;
        l.elapsed += dt;
        const double x = std::clamp (l.elapsed / l.duration, 0.0, 1.0);
        const double e = x * x * x * (10.0 - 15.0 * x + 6.0 * x * x);
        w.speed = l.startSpeed + (g - l.startSpeed) * e;
        const double offset = l.startOffset + (laneOffset - l.startOffset) * e;
        w.lateralVelocity = (offset - w.lateralOffset) / dt;
        w.lateralOffset = offset;
        if (x >= 1.0)
            w.launch.reset();
        return;
    }
    const double targetSpeed = stop ? 0.0 : g;
    const double tau = stop ? 1.6 : 1.0;
    const double targetOffset = stop ? roadsideOffset : laneOffset;
    const double stiffness = stop ? 2.25 : 4.0;
    const double damping = stop ? 3.0 : 4.0;
    w.speed += (targetSpeed - w.speed) * ease (dt, tau);
    if (stop && w.speed < 0.02)
        w.speed = 0.0;
    const double moving = smoothstep (w.speed / 1.5);
    const double a = ((targetOffset - w.lateralOffset) * stiffness - damping * w.lateralVelocity) * moving - (1.0 - moving) * w.lateralVelocity * 4.0;
    w.lateralVelocity += a * dt;
    w.lateralOffset += w.lateralVelocity * dt;
}

void QuorDrive::recordTicks() noexcept
{
    const int tick = activityTick (world.clock);
    if (world.lastTick < 0)
    {
        for (int t = 0; t < activityTicks; ++t)
            recordActivity (world, t);
    }
    else
    {
        for (int t = world.lastTick; t != tick;)
        {
            t = (t + 1) % activityTicks;
            recordActivity (world, t);
        }
    }
    recordActivity (world, tick);
    world.lastTick = tick;
}

void QuorDrive::swingDial (double dt) noexcept
{
    QuorWorld& w = world;
    const auto n = static_cast<std::uint32_t> (++w.wanderCounter);
    const auto unit = [n] (std::uint32_t stream) { return static_cast<double> (ts::unitOfHash (ts::ih ((n * 0x9E3779B1u) ^ stream))); };
    const double draws = unit (0xAF3A499Bu) + unit (0x4E6D9A92u) + unit (0x786A5552u);
    w.dialWander += std::sqrt (2.0 * dt / 0.12) * 2.0 * (draws - 1.5) - dt * w.dialWander / 0.12;
    w.hitEnergy *= ts::exp (-2.0 * dt);
    const double target = 0.8 * (1.0 - ts::exp (-2.5 * w.hitEnergy)) + dialIdleTarget (w);
    const int k = dialSubsteps (dt);
    const double h = dt / k;
    for (int i = 0; i < k; ++i)
    {
        w.dialRate += (169.0 * (target - w.dialReading) - 13.0 * w.dialRate) * h;
        w.dialReading += w.dialRate * h;
        if (w.dialReading > 1.0)
        {
            w.dialReading = 1.0;
            if (w.dialRate > 0.0)
                w.dialRate *= -0.3;
        }
        else if (w.dialReading < 0.0)
        {
            w.dialReading = 0.0;
            if (w.dialRate < 0.0)
                w.dialRate *= -0.3;
        }
    }
}

double QuorDrive::eyeTarget() const noexcept
{
    const double sway = ts::sin (1.7 * world.odometer) + 0.6 * ts::sin (4.3 * world.odometer + 1.0);
    return groundHeight (world, world.cameraX, world.cameraZ) + 2.6 + (world.speed / 10.0 * 0.01) * sway;
}

double QuorDrive::pitchTarget() const noexcept
{
    const double fx = ts::sin (world.heading), fz = -ts::cos (world.heading);
    const double ahead = groundHeight (world, world.cameraX + 5.0 * fx, world.cameraZ + 5.0 * fz);
    const double behind = groundHeight (world, world.cameraX - 5.0 * fx, world.cameraZ - 5.0 * fz);
    return world.tilt + basePitch + ts::atan2 (ahead - behind, 10.0);
}

void QuorDrive::advance (double dt)
{
    if (! ensureWorld())
        return;
    takeOverKnobs (false);
    if (dt > 0.0 && lit)
        listenForHits (dt);
    peak = 0.0f;
    driverClock += dt;
    if (dt > 0.0)
    {
        QuorWorld& w = world;
        const double length = loopLength();
        w.clock += dt;
        w.hitAge += dt;
        moveRover (dt);

        w.smoothedDrive += (w.driveTarget - w.smoothedDrive) * ease (dt, 1.4);
        w.smoothedBlend += (w.blendTarget - w.smoothedBlend) * ease (dt, 1.6);
        w.smoothedSnow += (w.snowTarget - w.smoothedSnow) * ease (dt, 1.2);
        w.refreshSky();

        w.activityDrive *= ts::exp (-dt / 10.0);
        w.activityLevel = 0.18 + 0.82 * smoothstep (w.activityDrive);
        recordTicks();
        swingDial (dt);

        w.travel += w.speed * dt;
        w.odometer += w.speed * dt;
        if (w.travel >= length)
            w.travel -= length;
        w.placeRover();

        const double eye = eyeTarget();
        if (w.eyeHeight == 0.0)
            w.eyeHeight = eye;
        w.eyeHeight += (eye - w.eyeHeight) * ease (dt, 0.12);
        w.pitch += (pitchTarget() - w.pitch) * ease (dt, 0.35);

        for (auto& burst : w.bursts)
            burst.age += dt;
        while (! w.bursts.empty() && w.bursts[0].age > 8.0)
            w.bursts.popFront();
    }
    publishGlow();
}

void QuorDrive::pose (int gear, bool)
{
    const int posed = gear < 2 ? 1 : 2;
    const bool changed = posed != world.gear;
    world.gear = posed;
    if (! world.generated)
    {
        if (! ensureWorld())
            return;
    }
    else if (changed)
    {
        settleWorld (world);
    }
    if (world.clock <= 0.0 && world.eyeHeight == 0.0)
    {
        world.eyeHeight = eyeTarget();
        world.pitch = pitchTarget();
    }
    publishGlow();
}

void QuorDrive::placeAt (double x, double z, double)
{
    if (! ensureWorld())
        return;
    const double arc = nearestLoopPoint (x, z).arc;
    world.travel = wrapArc (std::isnan (arc) ? 0.0 : arc);
    world.eyeHeight = 0.0;
    world.placeRover();
}

bool QuorDrive::buildGl()
{
    if (! ensureWorld())
        return false;
    takeOverKnobs (false);
    const bool built = gl.build();
    error = gl.errorText;
    return built;
}
} // namespace kestruneamp::quor
