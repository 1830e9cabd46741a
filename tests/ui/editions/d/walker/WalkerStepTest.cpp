#include "editions/d/walker/WalkerWorld.h"

#include "WalkerForest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

using namespace kestruneamp::cindral;
using kestrune::testing::builtForest;
using kestrune::testing::placeStems;

namespace
{
constexpr double frame = 1.0 / 60.0;

double distance (const Point3& a, const Point3& b)
{
    return std::hypot (a.x - b.x, a.y - b.y, a.z - b.z);
}

// The mushrooms the spark search can reach from a place: within 1.5 m .. 14, 46 or 80 m by layer.
int sparkCandidatesAround (const WalkerWorld& world, double x, double z)
{
    const double radii[3] = { 14.0, 46.0, 80.0 };
    int count = 0;
    for (int layer = 0; layer < 3; ++layer)
    {
        const double cell = mushroomLayers[static_cast<std::size_t> (layer)].cellSize;
        const int reach = static_cast<int> (std::ceil (radii[layer] / cell));
        const int cx = static_cast<int> (std::floor (x / cell)), cz = static_cast<int> (std::floor (z / cell));
        for (int j = cz - reach; j <= cz + reach; ++j)
            for (int i = cx - reach; i <= cx + reach; ++i)
            {
                Mushroom m;
                const double d = world.mushroomAt (layer, i, j, m) ? std::hypot (m.x - x, m.z - z) : -1.0;
                count += d >= 1.5 && d <= radii[layer] ? 1 : 0;
            }
    }
    return count;
}

int sparksSince (const WalkerWorld& world, double time)
{
    int sparks = 0;
    for (const auto& burst : world.bursts)
        sparks += burst.kind == 1.0f && burst.start >= static_cast<float> (time) ? 1 : 0;
    return sparks;
}
} // namespace

TEST (WalkerStep, aStepOfLengthZeroSmoothsNothingAndSparksNothing)
{
    auto world = builtForest();
    world.level = 1.0;
    world.tempo = 97.0;
    world.gear = 3;
    world.steer = 0.5;
    world.breath = 0.2;
    world.hitFlash = 0.3;
    const auto before = world;
    world.step (0.0);

    for (const auto& [name, now, then] : { std::tuple { "time", world.time, before.time }, { "cadence", world.cadence, before.cadence }, { "stride", world.stride, before.stride }, { "spores", world.sporesLevel, before.sporesLevel }, { "breath", world.breath, before.breath }, { "follower", world.levelFollower, before.levelFollower }, { "flash", world.hitFlash, before.hitFlash }, { "glow", world.hitGlow, before.hitGlow }, { "measured", world.measuredSpeed, before.measuredSpeed }, { "turn rate", world.turnRate, before.turnRate }, { "heading", world.heading, before.heading }, { "x", world.walkerX, before.walkerX }, { "phase", world.phase, before.phase }, { "body", world.bodyHeight, before.bodyHeight } })
        EXPECT_EQ (now, then) << name;
    EXPECT_EQ (world.lastHit, before.lastHit);
    EXPECT_EQ (world.nextBurst, before.nextBurst);
    EXPECT_EQ (sparksSince (world, 0.0), 0);
}

TEST (WalkerStep, atATempoTheGaitSettlesOnTheBeatAndAHalfStepErrorIsTakenAsBehind)
{
    auto world = builtForest();
    world.tempo = 120.0;
    world.gear = 2;
    world.phase = 0.37;
    for (int i = 0; i < 60 * 40; ++i)
        world.step (frame);
    EXPECT_NEAR (world.cadence, 2.0, 1e-6);
    // The error is taken before the frame's advance, so the phase settles one frame's steps ahead.
    const double error = world.phase - world.beats;
    EXPECT_NEAR (error - std::round (error), frame * 2.0, 1e-4);

    // An error of exactly +0.5 or -0.5 steps both speed the phase up (taken as -0.5).
    for (const double phase : { 0.5625, -0.4375 })
    {
        auto w = builtForest();
        w.tempo = 120.0;
        w.gear = 2;
        w.time = 0.0;
        w.phase = phase;
        const double dt = 0.03125; // the wanted phase is then exactly 0.0625
        w.step (dt);
        const double plain = dt * w.cadence;
        EXPECT_DOUBLE_EQ (w.phase - phase, plain + std::min (3.0 * dt * 0.5, 0.5 * plain)) << phase;
    }
}

TEST (WalkerStep, anAttackSparksOneWaveAtMostEvery014SecondsAndOnlyAboveARiseOf028)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<int, double>> levels; // from frame n on, this level
        int waves;
    } cases[] = {
        { "a rise of exactly 0.28", { { 0, 0.0 }, { 2, 0.28 } }, 0 },
        { "a rise of 0.29", { { 0, 0.0 }, { 2, 0.29 } }, 1 },
        { "two rises 0.05 s apart", { { 0, 0.0 }, { 2, 0.5 }, { 5, 1.0 } }, 1 },
        { "two rises 0.3 s apart", { { 0, 0.0 }, { 2, 0.5 }, { 8, 0.0 }, { 20, 1.0 } }, 2 },
    };
    for (const auto& c : cases)
    {
        auto world = builtForest();
        std::set<double> hits;
        for (int n = 0; n < 40; ++n)
        {
            for (const auto& [from, level] : c.levels)
                if (n >= from)
                    world.level = level;
            world.step (frame);
            if (world.lastHit > 0.0)
                hits.insert (world.lastHit);
        }
        EXPECT_EQ (static_cast<int> (hits.size()), c.waves) << c.name;
        EXPECT_EQ (world.hitFlash > 0.0, c.waves > 0) << c.name;
    }
}

TEST (WalkerStep, fewerThanTenReachableMushroomsAllSparkAndWithNoneTheHitStillFlashes)
{
    const auto& forest = builtForest();
    // Places in sparse groves with no reachable mushroom and with one to nine of them.
    double emptyX = -1.0, emptyZ = 0.0, fewX = -1.0, fewZ = 0.0;
    int few = 0;
    for (double z = 20.0; z < 8192.0 && (emptyX < 0.0 || fewX < 0.0); z += 61.0)
        for (double x = 20.0; x < 8192.0 && (emptyX < 0.0 || fewX < 0.0); x += 67.0)
        {
            if (forest.densityAt (x, z) > 0.05)
                continue;
            const int n = sparkCandidatesAround (forest, x, z);
            if (n == 0 && emptyX < 0.0)
                std::tie (emptyX, emptyZ) = std::pair { x, z };
            else if (n > 0 && n < 10 && fewX < 0.0)
                std::tie (fewX, fewZ, few) = std::tuple { x, z, n };
        }
    ASSERT_GE (emptyX, 0.0);
    ASSERT_GE (fewX, 0.0);

    for (const auto& [x, z, expected] : { std::tuple { emptyX, emptyZ, 0 }, { fewX, fewZ, few } })
    {
        auto world = forest;
        world.walkerX = x;
        world.walkerZ = z;
        placeStems (world, {});
        world.level = 0.9;
        world.step (frame);
        EXPECT_EQ (sparksSince (world, world.time), expected) << x << ", " << z;
        EXPECT_GT (world.hitFlash, 0.9);
        EXPECT_GT (world.hitGlow, 0.9);
    }
}

TEST (WalkerStep, the25thBurstAndThe13thFootprintOverwriteTheFirst)
{
    auto world = builtForest();
    world.gear = 3;
    std::vector<double> footfalls;
    for (int n = 0; n < 60 * 60 && footfalls.size() < 25; ++n)
    {
        const double last = world.lastFootfall;
        world.step (frame);
        if (world.lastFootfall != last)
            footfalls.push_back (world.lastFootfall);
    }
    ASSERT_EQ (footfalls.size(), 25u);
    EXPECT_EQ (world.nextBurst, 1);
    EXPECT_EQ (world.bursts[0].start, static_cast<float> (footfalls[24]));
    EXPECT_EQ (world.bursts[1].start, static_cast<float> (footfalls[1]));
    EXPECT_EQ (world.nextFootprint, 1);
    EXPECT_EQ (world.footprints[0].start, static_cast<float> (footfalls[24]));
    EXPECT_EQ (world.footprints[1].start, static_cast<float> (footfalls[13]));
    EXPECT_EQ (world.bursts[0].kind, 0.0f);
    EXPECT_EQ (world.footprints[0].radius, 1.52f);
}

TEST (WalkerStep, aWalkerHeldBetweenStemsSqueezesPastOnlyWhenTheyAreMedium)
{
    // Boxed in on every side but ahead, where two stems overlap across the way.
    for (const bool medium : { true, false })
    {
        auto world = builtForest();
        world.walkerX = 8.0 * 300 + 4.0;
        world.walkerZ = 8.0 * 300 + 7.6;
        world.heading = 0.0;
        world.chosenHeading = 0.0;
        const double x = world.walkerX, z = world.walkerZ;
        placeStems (world, { { x - 1.1, z - 4.0, 1.2, medium }, { x + 1.1, z - 4.0, 1.2, medium }, { x - 3.0, z - 2.0, 1.6 }, { x + 3.0, z - 2.0, 1.6 }, { x - 3.2, z + 0.6, 1.6 }, { x + 3.2, z + 0.6, 1.6 }, { x, z + 2.4, 1.9 } });
        double squeezeBeforeStuck = 0.0;
        double deepest = z;
        for (int n = 0; n < 60 * 8; ++n)
        {
            world.step (frame);
            if (world.stuckTime <= 1.0 && ! world.squeezing)
                squeezeBeforeStuck = std::max (squeezeBeforeStuck, world.squeeze);
            deepest = std::min (deepest, world.walkerZ);
            if (world.walkerZ < z - 4.5)
                break;
        }
        EXPECT_EQ (squeezeBeforeStuck, 0.0);
        if (medium)
        {
            EXPECT_LT (deepest, z - 4.5);
        }
        else
            EXPECT_GT (deepest, z - 4.0 + 0.3);
    }
}

TEST (WalkerStep, aFootOutOfReachDrawsAStretchedLegAndAReachableOneKeepsItsBones)
{
    for (const double ahead : { 4.0, 16.0 })
    {
        auto world = builtForest();
        auto& leg = world.legs[0];
        leg.swinging = false;
        leg.foot = { world.walkerX, world.groundAt (world.walkerX, world.walkerZ - ahead), world.walkerZ - ahead };
        world.step (0.0);
        const Point3 ankle { leg.drawnFoot.x, leg.drawnFoot.y + 0.5, leg.drawnFoot.z };
        EXPECT_NEAR (leg.drawnFoot.z + world.eyeZ, world.walkerZ - ahead, 1e-9);
        if (distance (leg.hip, ankle) <= 8.955)
        {
            EXPECT_NEAR (distance (leg.hip, leg.knee), 3.8, 1e-9) << ahead;
            EXPECT_NEAR (distance (leg.knee, ankle), 5.2, 1e-9) << ahead;
        }
        else
        {
            EXPECT_GE (distance (leg.hip, leg.knee), 3.8) << ahead;
            EXPECT_GT (distance (leg.knee, ankle), 5.2 + 1.0) << ahead;
        }
    }
}

TEST (WalkerStep, crossingTheForestsEdgeMovesEverythingPlacedWithTheWalker)
{
    auto world = builtForest();
    world.walkerX = 8191.98;
    world.heading = std::numbers::pi / 2.0; // walking along +x
    world.chosenHeading = world.heading;
    world.turnMarks[3] = { 8180.0, 2100.0, world.time };
    placeStems (world, {});
    world.legsSet = false; // stands the legs at the new place
    world.step (0.0);
    const auto before = world;
    world.step (0.02);

    ASSERT_LT (world.walkerX, 1.0);
    EXPECT_NEAR (world.eyeX - world.walkerX, before.eyeX - before.walkerX, 0.01);
    for (std::size_t i = 0; i < world.bursts.size(); ++i)
        if (world.bursts[i].start == before.bursts[i].start)
        {
            EXPECT_FLOAT_EQ (world.bursts[i].x, before.bursts[i].x - 8192.0f) << i;
        }
    for (std::size_t i = 0; i < world.footprints.size(); ++i)
        if (world.footprints[i].start == before.footprints[i].start)
        {
            EXPECT_FLOAT_EQ (world.footprints[i].x, before.footprints[i].x - 8192.0f) << i;
        }
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_DOUBLE_EQ (world.legs[i].liftOff.x, before.legs[i].liftOff.x - 8192.0) << i;
        EXPECT_DOUBLE_EQ (world.legs[i].landing.x, before.legs[i].landing.x - 8192.0) << i;
        EXPECT_NEAR (world.legs[i].drawnFoot.x, before.legs[i].drawnFoot.x, 0.1) << i;
    }
    EXPECT_DOUBLE_EQ (world.turnMarks[3].x, 8180.0 - 8192.0);
    EXPECT_DOUBLE_EQ (world.turnMarks[3].z, 2100.0);
}

TEST (WalkerStep, walkingTheForestForTwoMinutesKeepsTheWalkerMovingAndOnTheGround)
{
    auto world = builtForest();
    world.gear = 3;
    double longestStuck = 0.0;
    for (int n = 0; n < 60 * 120; ++n)
    {
        world.level = n % 97 < 4 ? 0.9 : 0.1;
        world.step (frame);
        longestStuck = std::max (longestStuck, world.stuckTime);
        ASSERT_TRUE (std::isfinite (world.eyeHeight) && std::isfinite (world.heading)) << n;
        ASSERT_GE (world.bodyHeight, world.groundAt (world.walkerX, world.walkerZ) - 1.5) << n;
    }
    EXPECT_GT (world.odometer, 0.8 * 120.0 * 1.5 * 5.2 * 0.35);
    EXPECT_LT (longestStuck, 5.0);
}
