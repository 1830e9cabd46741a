#include "editions/c/scene/FathomelTravel.h"

#include "editions/c/scene/FathomelMath.h"
#include "windscreen/SceneMath.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::fathomel
{
namespace
{
using tallowby::atan;
using tallowby::atan2;
using tallowby::cos;
using tallowby::sin;

constexpr double pi = 3.141592653589793;
constexpr double gearSpeeds[FathomelTravel::gears] = { 1.6, 3.6, 7.2 };
} // namespace

FathomelTravel::FathomelTravel (FathomelWorld& w) noexcept : world (w) {}

void FathomelTravel::setGear (int g) noexcept
{
    gear = std::clamp (g, 1, gears);
}

void FathomelTravel::setParked (bool p) noexcept
{
    parked = p;
}

void FathomelTravel::steer (float s) noexcept
{
    steering = std::isnan (s) ? 0.0 : std::clamp (static_cast<double> (s), -1.0, 1.0);
}

void FathomelTravel::hear (float level, float) noexcept
{
    if (listening)
        peak = std::max (peak, std::abs (level));
}

void FathomelTravel::setListening (bool l) noexcept
{
    if (! l && listening)
    {
        world.attackAge = 10000.0;
        world.attackStrength = 0.0;
    }
    listening = l;
    if (! l)
    {
        peak = 0.0f;
        levelFollower = 0.0;
    }
}

double FathomelTravel::gearSpeed() const noexcept
{
    return parked ? 0.0 : gearSpeeds[gear - 1];
}

float FathomelTravel::speed() const noexcept
{
    return static_cast<float> (world.speed);
}

float FathomelTravel::speedOfGear (int g) noexcept
{
    return static_cast<float> (gearSpeeds[std::clamp (g, 1, gears) - 1]);
}

void FathomelTravel::ensureWorld()
{
    if (world.generated)
        return;
    world.generate();
    world.speed = gearSpeed();
    world.basePitch = -7.5 * degree;
}

void FathomelTravel::readAttack (double dt) noexcept
{
    const float loudness = std::clamp ((20.0f * std::log10 (std::max (1e-6f, peak)) + 50.0f) / 38.0f, 0.0f, 1.0f);
    const double rise = loudness - levelFollower;
    if (rise > 0.28 && driveClock - lastAttackTime > 0.14)
    {
        lastAttackTime = driveClock;
        world.attackAge = 0.0;
        world.attackStrength = std::min (1.0, 1.6 * rise);
    }
    levelFollower += rise * (1.0 - std::exp (-dt / 0.06));
}

void FathomelTravel::turn (double dt) noexcept
{
    double wanted = 0.0;
    if (parked)
    {
        wanted = 10.0 * degree * steering;
        lastSteerTime = world.clock;
    }
    else if (std::abs (steering) > 0.001)
    {
        wanted = 28.0 * degree * steering;
        lastSteerTime = world.clock;
    }
    else
    {
        wanted = 3.5 * degree * sin (0.09 * world.clock) * smooth01 ((world.clock - lastSteerTime - 2.0) / 3.0);
    }
    smoothTowards (turnRate, wanted, dt, 0.35);
    world.heading += turnRate * dt;
    smoothTowards (world.laggedHeading, world.heading, dt, 3.5);
}

FathomelTravel::Terrain FathomelTravel::terrain() const noexcept
{
    const double fx = sin (world.heading), fz = -cos (world.heading);
    return { world.heightAt (world.x, world.z), world.heightAt (world.x + 4.0 * fx, world.z + 4.0 * fz),
             world.heightAt (world.x - 4.0 * fx, world.z - 4.0 * fz), world.heightAt (world.x + 10.0 * fx, world.z + 10.0 * fz) };
}

double FathomelTravel::Terrain::altitude() const noexcept
{
    return std::max (here, ahead) + 1.7;
}

double FathomelTravel::Terrain::pitch (double basePitch) const noexcept
{
    return basePitch - 3.5 * degree + std::clamp (0.7 * atan ((farAhead - behind) / 14.0), -0.15, 0.15);
}

void FathomelTravel::followFloor (double dt) noexcept
{
    const auto ground = terrain();
    if (world.altitude == 0.0)
        world.altitude = ground.altitude();
    else
        smoothTowards (world.altitude, ground.altitude(), dt, 0.6);
    world.altitude = std::max (world.altitude, ground.here + 1.1);
    smoothTowards (world.pitch, ground.pitch (world.basePitch), dt, 1.0);
}

void FathomelTravel::moveVisitor (double dt) noexcept
{
    auto& w = world;
    const double fx = sin (w.heading), fz = -cos (w.heading);
    if (! w.visitorActive && w.clock >= nextVisitorTime)
    {
        const int n = visitorCount++;
        const std::uint32_t k = static_cast<std::uint32_t> (n) * 0x9E3779B1u;
        const double side = std::abs (steering) > 0.05 ? (steering > 0.0 ? 1.0 : -1.0) : (sin (0.09 * (w.clock + 6.0)) < 0.0 ? -1.0 : 1.0);
        const double angle = side * (58.0 + 6.0 * saltedUnit (k, 0x19609709)) * degree;
        const double distance = 26.0 + 6.0 * saltedUnit (k, 0x044F9598);
        const double cruise = 2.0 + 0.8 * saltedUnit (k, 0x0B4EAFA7);
        const double hover = 2.5 + 3.5 * saltedUnit (k, 0xE230D8A9);
        const double ax = sin (w.heading + angle), az = -cos (w.heading + angle);
        w.visitorX = w.x + distance * ax;
        w.visitorZ = w.z + distance * az;
        const double dx = ax + 1.4 * fx, dz = az + 1.4 * fz;
        const double length = std::hypot (dx, dz);
        w.visitorDirection = { dx / length, dz / length };
        w.visitorSpeed = w.visitorCruise = cruise;
        w.visitorHover = hover;
        w.visitorAge = 0.0;
        w.visitorDistance = 1e9;
        w.visitorVisibility = 0.0;
        w.visitorActive = true;
        w.visitorNumber = n;
        w.visitorAltitude = w.heightAt (w.visitorX, w.visitorZ) + hover;
    }
    if (! w.visitorActive)
        return;

    const double ox = nearestImage (w.visitorX - w.x, worldPeriod), oz = nearestImage (w.visitorZ - w.z, worldPeriod);
    const double distance = std::max (std::hypot (ox, oz), 0.01);
    const double near = smooth01 ((distance - 22.0) / -10.0);
    double wx = ox / distance + 1.4 * (1.0 - near) * fx, wz = oz / distance + 1.4 * (1.0 - near) * fz;
    const double wantedLength = std::hypot (wx, wz);
    if (wantedLength > 0.0)
    {
        wx /= wantedLength;
        wz /= wantedLength;
    }
    const double current = atan2 (w.visitorDirection[1], w.visitorDirection[0]);
    const double limit = 25.0 * degree * dt;
    const double d = std::clamp (std::fmod (atan2 (wz, wx) - current + 3.0 * pi, 2.0 * pi) - pi, -limit, limit);
    w.visitorDirection = { cos (current + d), sin (current + d) };

    smoothTowards (w.visitorSpeed, std::max (w.visitorCruise, w.speed + 0.5) + 3.0 * near, dt, 1.5);
    w.visitorX = wrapInto (w.visitorX + w.visitorDirection[0] * w.visitorSpeed * dt, worldPeriod);
    w.visitorZ = wrapInto (w.visitorZ + w.visitorDirection[1] * w.visitorSpeed * dt, worldPeriod);
    w.visitorAge += dt;
    smoothTowards (w.visitorAltitude, w.heightAt (w.visitorX, w.visitorZ) + w.visitorHover, dt, 3.0);
    w.visitorVisibility = smooth01 ((distance - 85.0) / -15.0) * smooth01 ((distance - 9.0) / 5.0) * smooth01 (w.visitorAge / 6.0);
    if (distance > 85.0 && w.visitorAge > 2.0 && distance > w.visitorDistance)
    {
        w.visitorActive = false;
        nextVisitorTime = w.clock + 60.0;
    }
    w.visitorDistance = distance;
}

void FathomelTravel::advancePhases (double dt) noexcept
{
    auto& p = world.phases;
    p[0] += 0.12 * dt / 44.0;
    p[1] -= 0.07 * dt / 22.0;
    p[2] += 0.04 * dt / 44.0;
    p[4] -= 0.35 * dt / 1.6;
    p[5] -= 0.0625 * (0.9 * world.speed + 0.3) * dt;
    p[7] += dt / 2.2;
    for (auto& phase : p)
    {
        if (phase > 4096.0)
            phase -= 4096.0;
        else if (phase < -4096.0)
            phase += 4096.0;
    }
}

void FathomelTravel::advance (double dt) noexcept
{
    ensureWorld();
    if (dt > 0.0 && listening)
        readAttack (dt);
    peak = 0.0f;
    driveClock += dt;
    world.clock += dt;
    world.lastStep = dt;
    world.attackAge += dt;

    smoothTowards (world.speed, gearSpeed(), dt, parked ? 0.5 : 0.45);
    smoothTowards (world.parkedBlend, parked ? 1.0 : 0.0, dt, parked ? 5.0 : 2.0);
    turn (dt);

    const double step = world.speed * dt;
    world.odometer += step;
    world.x = wrapInto (world.x + step * sin (world.heading), worldPeriod);
    world.z = wrapInto (world.z - step * cos (world.heading), worldPeriod);
    followFloor (dt);
    moveVisitor (dt);
    advancePhases (dt);
}

void FathomelTravel::pose (int g)
{
    const int previous = gear;
    setGear (g);
    if (! world.generated)
        ensureWorld();
    else if (gear != previous)
        world.speed = gearSpeed();
    if (world.clock != 0.0)
        return;
    const auto ground = terrain();
    world.altitude = std::max (ground.altitude(), ground.here + 1.1);
    world.pitch = ground.pitch (world.basePitch);
    world.laggedHeading = world.heading;
}

void FathomelTravel::placeAt (double x, double z, double heading)
{
    world = FathomelWorld {};
    steering = 0.0;
    turnRate = 0.0;
    lastSteerTime = -10.0;
    nextVisitorTime = 40.0;
    visitorCount = 0;
    world.x = wrapInto (x, worldPeriod);
    world.z = wrapInto (z, worldPeriod);
    world.heading = world.laggedHeading = heading;
    ensureWorld();
}
} // namespace kestruneamp::fathomel
