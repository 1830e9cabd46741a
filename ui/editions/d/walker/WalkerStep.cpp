// One frame of the walker's motion: the smoothed gait locked to the beat, breathing and sparks from
// the heard level, the cockpit's bob, sway and roll, steering through the navigation, the push-out
// from stems, the body over the terrain and the two legs with their footprints and puffs.
#include "editions/d/walker/WalkerWorld.h"

#include "windscreen/SceneMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestruneamp::cindral
{
namespace
{
constexpr double pi = std::numbers::pi;
constexpr double degree = pi / 180.0;

constexpr std::array<double, 3> sparkRadii { 14.0, 46.0, 80.0 };
constexpr std::array<double, 3> sparkWeights { 2.0, 1.0, 1.0 };
constexpr std::size_t sparksPerAttack = 10;

constexpr double hipSide = 2.1, hipAhead = 0.6, hipHeight = 3.0;
constexpr double thigh = 3.8;
constexpr double reach = 8.955;
constexpr double ankleHeight = 0.5;
constexpr double footSide = 2.7;
constexpr double standShare = 0.62; // of a leg's two-step cycle spent on the ground

double fraction (double x)
{
    return x - std::floor (x);
}

// The share of the way to a target covered in dt with time constant tau.
double follow (double dt, double tau)
{
    return 1.0 - tallowby::exp (-dt / tau);
}

double length3 (const Point3& p)
{
    return std::sqrt (p.x * p.x + p.y * p.y + p.z * p.z);
}

double dot3 (const Point3& a, const Point3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
} // namespace

void WalkerWorld::step (double dt)
{
    const auto& gait = gaits[static_cast<std::size_t> (gaitIndex (gear))];
    const double sinH0 = tallowby::sin (heading), cosH0 = tallowby::cos (heading);

    // Time and gait.
    time += dt;
    const double targetCadence = tempo > 0.0 ? tempo / 60.0 * gait.beatsPerStep : gait.freeCadence;
    const double targetStride = gait.stride * strideScale;
    const double gaitShare = follow (dt, 0.45);
    cadence += (targetCadence - cadence) * gaitShare;
    stride += (targetStride - stride) * gaitShare;
    speed = stride * cadence;
    sporesLevel += (gait.sporesLevel - sporesLevel) * follow (dt, 0.7);

    // Breath and attacks.
    breathTarget = level;
    breath += (breathTarget - breath) * follow (dt, breathTarget > breath ? 0.4 : 1.1);
    if (dt > 0.0)
    {
        const double attack = level - levelFollower;
        if (attack > 0.28 && time - lastHit > 0.14)
        {
            lastHit = time;
            const double strength = std::min (1.6 * attack, 1.0);
            hitFlash = std::max (hitFlash, strength);
            hitGlow = std::max (hitGlow, strength);
            sparkAttack (strength);
        }
        levelFollower += (level - levelFollower) * follow (dt, 0.06);
        hitFlash *= tallowby::exp (-4.0 * dt);
        hitGlow *= tallowby::exp (-dt / 1.5);
    }

    // Gait phase, pulled onto the beat with a tempo.
    previousPhase = phase;
    double advance = dt * cadence;
    if (tempo > 0.0)
    {
        beats = tempo * time / 60.0;
        const double wanted = beats * gait.beatsPerStep;
        const double error = (phase - wanted) - std::floor (phase - wanted + 0.5);
        advance -= std::clamp (3.0 * dt * error, -0.5 * advance, 0.5 * advance);
    }
    phase += advance;

    // The cockpit's motion: full amplitude at slow cadences, a jolt at each footfall.
    {
        const double f = fraction (phase);
        const double slow = 1.0 / (0.7 * std::max (cadence, 0.05));
        const double w = std::min (1.0, slow * slow);
        const double s1 = std::pow (tallowby::sin (pi * f), 1.3);
        const double jolt = (f / 0.1) * tallowby::exp (1.0 - f / 0.1);
        bob = std::min (0.13 * stride, 0.7) * w * (s1 - 0.42 * jolt);
        sway = -0.062 * stride * w * tallowby::sin (pi * (phase - 0.25));
        roll = 0.01 * pi * (stride / 3.9) * w * tallowby::sin (pi * (phase - 0.42));
        pitchBob = std::min (stride / 3.9, 1.4) * (1.2 * s1 - 1.6 * jolt) * degree * w;
    }

    // Steering: the user's turn, or a slow wander back toward heading 0.
    double turn = 0.0;
    if (std::abs (steer) > 0.001)
    {
        lastSteer = time;
        turn = chooseHeading (steer * 21.0 * degree, 1.5);
    }
    else
    {
        const double k = std::clamp ((time - lastSteer - 1.5) / 3.0, 0.0, 1.0);
        const double wanted = smoothstepOf (k) * (std::clamp (-0.6 * wrapAngle (heading), -0.25, 0.25) + 3.0 * degree * tallowby::sin (0.11 * time)) * 1.5;
        turn = chooseHeading (wanted, 0.5);
        if (std::abs (wrapAngle (turn - wanted)) > 75.0 * degree && time - lastMarkTime > 4.0)
        {
            auto& mark = turnMarks[static_cast<std::size_t> (nextMark)];
            mark.x = walkerX + 8.4 * sinH0;
            mark.z = walkerZ - 8.4 * cosH0;
            mark.time = time;
            nextMark = (nextMark + 1) % static_cast<int> (turnMarks.size());
            lastMarkTime = time;
        }
    }

    // Turning; a stuck walker takes a sharp turn against its current one the long way round.
    const bool stuck = measuredSpeed < 0.3 * speed;
    if (stuck && std::abs (turn) > 120.0 * degree && turn * turnRate < 0.0 && std::abs (turnRate) > 3.0 * degree)
        turn -= 2.0 * pi * (turn > 0.0 ? 1.0 : -1.0);
    const double targetRate = std::clamp (turn / 1.5, -40.0 * degree, 40.0 * degree);
    turnRate += (targetRate - turnRate) * follow (dt, 0.8);
    heading += turnRate * dt;

    // Moving.
    const double sinH = tallowby::sin (heading), cosH = tallowby::cos (heading);
    const double startX = walkerX, startZ = walkerZ;
    walkerX += dt * speed * sinH;
    walkerZ -= dt * speed * cosH;
    odometer += dt * speed;

    // Stuck and squeeze.
    stuckTime = stuck ? stuckTime + dt : 0.0;
    freeTime = measuredSpeed > 0.6 * speed ? freeTime + dt : 0.0;
    if (stuckTime > 1.0)
        squeezing = true;
    if (freeTime >= 1.0)
        squeezing = false;
    squeeze = squeezing ? std::min (2.0, squeeze + 0.5 * dt) : std::max (0.0, squeeze - 0.25 * dt);

    // Push-out from the stems near the walker.
    for (int pass = 0; pass < 4; ++pass)
    {
        bool moved = false;
        for (int n = 0; n < obstacles.nearCount; ++n)
        {
            const auto i = static_cast<std::size_t> (obstacles.near[static_cast<std::size_t> (n)]);
            if (static_cast<int> (i) >= obstacles.mushrooms)
                continue;
            const double r = obstacles.radius[i] - squeeze * obstacles.squeezable[i];
            const double ox = walkerX - obstacles.x[i], oz = walkerZ - obstacles.z[i];
            const double distance = std::sqrt (ox * ox + oz * oz);
            if (distance > 1e-6 && distance < r - 1e-9)
            {
                walkerX = obstacles.x[i] + ox * (r / distance);
                walkerZ = obstacles.z[i] + oz * (r / distance);
                moved = true;
            }
        }
        if (! moved)
            break;
    }

    if (dt > 0.0)
    {
        const double forward = std::max (0.0, sinH * (walkerX - startX) - cosH * (walkerZ - startZ));
        measuredSpeed += (forward / dt - measuredSpeed) * follow (dt, 0.4);
    }

    // The origin wrap keeps every single-precision position small.
    const auto wrapShift = [] (double coordinate) { return coordinate >= forestPeriod ? -forestPeriod : coordinate < 0.0 ? forestPeriod
                                                                                                                         : 0.0; };
    if (const double shift = wrapShift (walkerX); shift != 0.0)
    {
        walkerX += shift;
        shiftOrigin (shift, 0.0);
    }
    if (const double shift = wrapShift (walkerZ); shift != 0.0)
    {
        walkerZ += shift;
        shiftOrigin (0.0, shift);
    }

    // The body over the terrain and the cockpit's eye.
    const bool smooth = legsSet && dt > 0.0;
    const double g0 = groundAt (walkerX, walkerZ);
    const double target = (2.0 * g0 + groundAt (walkerX + 4.0 * sinH, walkerZ - 4.0 * cosH) + groundAt (walkerX - 3.0 * sinH, walkerZ + 3.0 * cosH)) / 4.0;
    bodyHeight = smooth ? bodyHeight + (target - bodyHeight) * follow (dt, 0.6) : target;
    bodyHeight = std::max (bodyHeight, g0 - 1.5);
    double pitchTarget = 0.0;
    if (built)
    {
        const double ahead = groundAt (walkerX + 10.0 * sinH, walkerZ - 10.0 * cosH);
        const double behind = groundAt (walkerX - 5.0 * sinH, walkerZ + 5.0 * cosH);
        pitchTarget = std::clamp (0.6 * tallowby::atan ((ahead - behind) / 15.0), -0.1, 0.1);
    }
    terrainPitch = smooth ? terrainPitch + (pitchTarget - terrainPitch) * follow (dt, 1.2) : pitchTarget;
    eyeHeight = bodyHeight + 6.6 + bob;
    eyeX = walkerX + sway * cosH;
    eyeZ = walkerZ + sway * sinH;

    placeLegs();
    legsSet = true;
}

void WalkerWorld::placeLegs()
{
    const double sinH = tallowby::sin (heading), cosH = tallowby::cos (heading);
    const Point3 forward { sinH, 0.0, -cosH };
    const Point3 right { cosH, 0.0, sinH };
    const auto onGround = [&] (double ahead, double side) {
        const double x = walkerX + ahead * forward.x + side * right.x;
        const double z = walkerZ + ahead * forward.z + side * right.z;
        return Point3 { x, groundAt (x, z), z };
    };

    for (auto& leg : legs)
    {
        const double p = fraction ((leg.phaseOffset + phase) / 2.0);
        const double p0 = fraction ((leg.phaseOffset + previousPhase) / 2.0);

        if (! legsSet)
        {
            const double ahead = p < standShare ? 5.2 + 2.0 * standShare * stride * (0.5 - p / standShare) : 5.2;
            leg.foot = onGround (ahead, leg.side * footSide);
            leg.swinging = false;
        }

        if (! leg.swinging && p >= standShare && p0 < standShare)
        {
            leg.swinging = true;
            leg.liftOff = leg.foot;
            const double ahead = 5.2 - 0.3 * std::max (0.0, stride - 3.9) + standShare * stride + (0.76 / std::max (cadence, 0.05)) * speed;
            leg.landing = onGround (ahead, leg.side * footSide);
            leg.liftHeight = 1.0 + 0.1 * stride;
        }
        else if (leg.swinging && (p < standShare || p < p0))
        {
            leg.swinging = false;
            leg.foot = leg.landing;

            auto& print = footprints[static_cast<std::size_t> (nextFootprint)];
            print = { static_cast<float> (leg.foot.x), static_cast<float> (leg.foot.z), static_cast<float> (time), 1.52f };
            nextFootprint = (nextFootprint + 1) % static_cast<int> (footprints.size());

            const double t = fraction (0.37 * leg.foot.x + 0.53 * leg.foot.z);
            auto& puff = bursts[static_cast<std::size_t> (nextBurst)];
            puff = { static_cast<float> (leg.foot.x), static_cast<float> (leg.foot.y), static_cast<float> (leg.foot.z), static_cast<float> (time), 0.0f,
                     static_cast<float> (0.55 + 0.12 * stride), t < 0.5 ? 0.0f : t < 0.8 ? 2.0f
                                                                                         : 1.0f,
                     0.95f };
            nextBurst = (nextBurst + 1) % static_cast<int> (bursts.size());
            lastFootfall = time;
        }

        Point3 drawn = leg.foot;
        if (leg.swinging)
        {
            const double q = std::clamp ((p - standShare) / (1.0 - standShare), 0.0, 1.0);
            const double s = smoothstepOf (q);
            drawn.x = leg.liftOff.x + (leg.landing.x - leg.liftOff.x) * s;
            drawn.y = leg.liftOff.y + (leg.landing.y - leg.liftOff.y) * s + tallowby::sin (pi * q) * leg.liftHeight;
            drawn.z = leg.liftOff.z + (leg.landing.z - leg.liftOff.z) * s;
        }
        leg.drawnFoot = { drawn.x - eyeX, drawn.y, drawn.z - eyeZ };

        // Hip and knee, relative to the eye: a two-bone reach bent forward, a little outward and up.
        leg.hip = { walkerX - eyeX + hipSide * leg.side * right.x + hipAhead * forward.x, bodyHeight + bob + hipHeight,
                    walkerZ - eyeZ + hipSide * leg.side * right.z + hipAhead * forward.z };
        const Point3 ankle { leg.drawnFoot.x, leg.drawnFoot.y + ankleHeight, leg.drawnFoot.z };
        const Point3 v { ankle.x - leg.hip.x, ankle.y - leg.hip.y, ankle.z - leg.hip.z };
        const double m = std::min (length3 (v), reach);
        if (m < 1e-4)
        {
            leg.knee = { leg.hip.x, leg.hip.y + thigh, leg.hip.z };
            continue;
        }
        const Point3 u { v.x / m, v.y / m, v.z / m };
        const double along = std::clamp ((m * m - 12.6) / (2.0 * m), -thigh, thigh);
        Point3 bend { forward.x + 0.15 * leg.side * right.x, 0.55, forward.z + 0.15 * leg.side * right.z };
        const double into = dot3 (bend, u);
        bend = { bend.x - into * u.x, bend.y - into * u.y, bend.z - into * u.z };
        double bendLength = length3 (bend);
        if (bendLength == 0.0)
            bendLength = 1.0;
        const double out = std::sqrt (std::max (0.0, thigh * thigh - along * along)) / bendLength;
        leg.knee = { leg.hip.x + u.x * along + bend.x * out, leg.hip.y + u.y * along + bend.y * out, leg.hip.z + u.z * along + bend.z * out };
    }
}

void WalkerWorld::sparkAttack (double strength)
{
    sparkCandidates.clear();
    const double sinH = tallowby::sin (heading), cosH = tallowby::cos (heading);
    int order = 0;
    Mushroom m;
    for (std::size_t layer = 0; layer < mushroomLayers.size(); ++layer)
    {
        const double cell = mushroomLayers[layer].cellSize;
        const double radius = sparkRadii[layer];
        const int reachCells = static_cast<int> (std::ceil (radius / cell));
        const int cx = static_cast<int> (std::floor (walkerX / cell)), cz = static_cast<int> (std::floor (walkerZ / cell));
        for (int z = cz - reachCells; z <= cz + reachCells; ++z)
            for (int x = cx - reachCells; x <= cx + reachCells; ++x)
            {
                if (! mushroomAt (static_cast<int> (layer), x, z, m))
                    continue;
                const double dx = m.x - walkerX, dz = m.z - walkerZ;
                const double d = std::sqrt (dx * dx + dz * dz);
                if (d < 1.5 || d > radius)
                    continue;
                const double cosine = (dx * sinH - dz * cosH) / d;
                SparkCandidate candidate;
                candidate.score = d / (0.6 * m.size + 1.0) * (1.3 - 0.7 * cosine) * sparkWeights[layer];
                candidate.order = order++;
                candidate.mushroom = m;
                sparkCandidates.push_back (candidate);
            }
    }

    // The first ten by score, ties in search order: a stable order without a sort buffer.
    const auto sparks = std::min (sparksPerAttack, sparkCandidates.size());
    std::partial_sort (sparkCandidates.begin(), sparkCandidates.begin() + static_cast<std::ptrdiff_t> (sparks), sparkCandidates.end(),
                       [] (const SparkCandidate& a, const SparkCandidate& b) { return a.score < b.score || (a.score == b.score && a.order < b.order); });
    for (std::size_t i = 0; i < sparks; ++i)
    {
        const auto& s = sparkCandidates[i].mushroom;
        auto& burst = bursts[static_cast<std::size_t> (nextBurst)];
        burst = { static_cast<float> (s.x), static_cast<float> (groundAt (s.x, s.z) + s.capHeight), static_cast<float> (s.z), static_cast<float> (time), 1.0f,
                  static_cast<float> (strength * (0.55 + 0.45 * std::min (1.0, s.size / 5.0))), static_cast<float> (s.hue), static_cast<float> (s.capRadius) };
        nextBurst = (nextBurst + 1) % static_cast<int> (bursts.size());
    }
}
} // namespace kestruneamp::cindral
