#include "QuorWorldFixture.h"

#include "editions/b/world/QuorWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace kestruneamp::quor;
using kestruneamp::quor::testing::generatedWorld;

namespace
{
// The generated world with its camera looking from the loop centre toward a point.
QuorWorld lookingAt (double x, double z)
{
    QuorWorld w = generatedWorld();
    w.cameraX = loopCentreX;
    w.cameraZ = loopCentreZ;
    w.heading = std::atan2 (x - w.cameraX, -(z - w.cameraZ));
    return w;
}
} // namespace

TEST (QuorActivity, aHitThrowsBurstsFromTheNearestVentsAheadNearestFirst)
{
    const QuorWorld& base = generatedWorld();
    const Plume& near = base.plumes[6]; // inside the loop, 330 m from the centre
    QuorWorld w = lookingAt (near.x, near.z);
    spawnBursts (w, 0.8);
    EXPECT_EQ (w.hitCount, 1);
    EXPECT_EQ (w.hitAge, 0.0);
    EXPECT_EQ (w.hitStrength, 0.8);
    EXPECT_DOUBLE_EQ (w.activityDrive, 0.065 * 0.8);
    EXPECT_EQ (w.hitEnergy, 0.8);
    ASSERT_GE (w.bursts.size(), 1u);
    EXPECT_EQ (w.bursts[0].x, near.x);
    EXPECT_EQ (w.bursts[0].age, -0.25);
    EXPECT_EQ (w.bursts[0].size, 12.0);
    EXPECT_EQ (w.bursts[0].strength, 0.8);
    EXPECT_EQ (w.bursts[0].seed, 7);
    double previous = 0.0;
    for (std::size_t i = 0; i < w.bursts.size(); ++i)
    {
        const double d = std::hypot (w.bursts[i].x - w.cameraX, w.bursts[i].z - w.cameraZ);
        EXPECT_GE (d, previous);
        previous = d;
        EXPECT_DOUBLE_EQ (w.bursts[i].age, -0.25 - 0.12 * static_cast<double> (i));
    }

    // Three quick hits keep the six newest, the last hit's bursts at the back.
    const std::size_t perHit = w.bursts.size();
    spawnBursts (w, 0.8);
    spawnBursts (w, 0.8);
    EXPECT_EQ (w.bursts.size(), std::min<std::size_t> (3 * perHit, 6));
    EXPECT_EQ (w.bursts[w.bursts.size() - 1].seed, static_cast<int> (perHit - 1 + 7 * 3));
}

TEST (QuorActivity, aHitWithNothingAheadStillRaisesTheActivityAndStrengthsAreClamped)
{
    QuorWorld w = generatedWorld();
    w.cameraX = 0.0; // far from every vent and lake
    w.cameraZ = 0.0;
    w.heading = 3.14159;
    spawnBursts (w, 1.0);
    EXPECT_TRUE (w.bursts.empty());
    EXPECT_EQ (w.hitAge, 0.0);
    EXPECT_DOUBLE_EQ (w.activityDrive, 0.065);

    const struct
    {
        double given, strength;
    } cases[] = { { 2.0, 1.0 }, { -1.0, 0.0 }, { std::numeric_limits<double>::quiet_NaN(), 0.0 }, { 0.4, 0.4 } };
    for (const auto& c : cases)
    {
        const int count = w.hitCount;
        w.hitAge = 5.0;
        spawnBursts (w, c.given);
        EXPECT_EQ (w.hitStrength, c.strength) << c.given;
        EXPECT_EQ (w.hitCount, count + 1);
        EXPECT_EQ (w.hitAge, 0.0);
    }
    for (int i = 0; i < 40; ++i)
        spawnBursts (w, 1.0);
    EXPECT_EQ (w.hitEnergy, 3.0);
    EXPECT_EQ (w.activityDrive, 1.6);
}

TEST (QuorActivity, theHistoryRecordsEachPlumeAndFountainAgainstItsWakeLevel)
{
    QuorWorld w = generatedWorld();
    const Plume& idle = w.plumes[2]; // wakes at 0.05, idles at 0.06
    const LavaFountain& fountain = w.fountains[0];
    const auto at = [&w] (int row, int tick) { return static_cast<int> (w.activityHistory[static_cast<std::size_t> (row) * 256 + static_cast<std::size_t> (tick)]); };

    w.activityLevel = idle.wakeLevel;
    recordActivity (w, 17);
    EXPECT_EQ (at (idle.historyRow, 17), static_cast<int> (std::floor (idle.idleLevel * 255.0 + 0.5)));
    w.activityLevel = fountain.wakeLevel;
    recordActivity (w, 18);
    EXPECT_EQ (at (fountain.historyRow, 18), 0);
    w.activityLevel = 1.0;
    recordActivity (w, 19);
    EXPECT_EQ (at (fountain.historyRow, 19), 255);
    EXPECT_EQ (at (w.plumes[0].historyRow, 19), 255);
    w.activityLevel = fountain.wakeLevel + 0.05;
    recordActivity (w, 20);
    EXPECT_EQ (at (fountain.historyRow, 20), 40); // a quarter of the way: 0.15625 · 255 = 39.8

    recordActivity (w, 256); // out of range: ignored
    recordActivity (w, -1);

    // After settling every row shows the present state across all its ticks.
    w.activityDrive = 0.4;
    w.clock = 12.3;
    settleWorld (w);
    EXPECT_EQ (w.lastTick, activityTick (12.3));
    EXPECT_EQ (w.lastTick, 49);
    for (int row = 0; row < 15; ++row)
        for (int tick = 1; tick < 256; ++tick)
            ASSERT_EQ (at (row, tick), at (row, 0)) << row << " " << tick;
    EXPECT_NEAR (w.activityLevel, 0.18 + 0.82 * smoothstep (0.4), 1e-12);
}

TEST (QuorActivity, settlingPutsTheRoverAtTheRoadsideWhenParkedAndAtGearSpeedOtherwise)
{
    QuorWorld w = generatedWorld();
    w.driveTarget = 0.7;
    w.blendTarget = 0.3;
    w.snowTarget = 0.9;
    w.parked = true;
    settleWorld (w);
    EXPECT_EQ (w.speed, 0.0);
    EXPECT_EQ (w.lateralOffset, 5.4);
    EXPECT_EQ (w.smoothedDrive, 0.7);
    EXPECT_EQ (w.smoothedSnow, 0.9);
    EXPECT_EQ (w.sky.separation, skyState (0.7, 0.3).separation);
    const Vec2 side = offsetLoopPoint (w.travel, 5.4);
    EXPECT_NEAR (w.cameraX, side.x, 1e-9);
    EXPECT_EQ (w.dialRate, 0.0);
    EXPECT_EQ (w.dialReading, std::clamp (dialIdleTarget (w), 0.0, 1.0));

    w.parked = false;
    w.gear = 2;
    settleWorld (w);
    EXPECT_EQ (w.speed, 9.5);
    EXPECT_EQ (gearSpeedOf (0), 4.5);
    EXPECT_EQ (gearSpeedOf (7), 9.5);
}
