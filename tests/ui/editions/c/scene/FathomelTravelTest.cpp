#include "editions/c/scene/FathomelTravel.h"

#include "SeaFloor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestruneamp::fathomel;
using kestrune::testing::fingerprint;
using kestrune::testing::generatedSeaFloor;
using kestrune::testing::jellyNumbers;

namespace
{
constexpr double frame = 1.0 / 60.0;
constexpr double pi = 3.141592653589793;

// A cruise over the generated sea floor (copied, so each test moves its own).
struct Cruise
{
    FathomelWorld world = generatedSeaFloor();
    FathomelTravel travel { world };

    Cruise()
    {
        world.speed = 1.6;
        world.basePitch = -7.5 * degree;
    }

    void run (double seconds)
    {
        for (int i = 0; i < static_cast<int> (std::lround (seconds / frame)); ++i)
            travel.advance (frame);
    }
};

// Every number of the world's travel state, for checking what an operation left alone.
std::vector<double> travelState (const FathomelWorld& w)
{
    std::vector<double> out { w.x, w.z, w.heading, w.pitch, w.altitude, w.odometer, w.clock, w.parkedBlend, w.basePitch,
                              w.visitorActive ? 1.0 : 0.0, static_cast<double> (w.visitorNumber), w.visitorX, w.visitorAltitude, w.visitorZ,
                              w.visitorDirection[0], w.visitorDirection[1], w.visitorSpeed, w.visitorCruise, w.visitorHover, w.visitorAge,
                              w.visitorDistance, w.visitorVisibility, w.laggedHeading, w.attackAge, w.attackStrength, w.causticGain };
    out.insert (out.end(), w.phases.begin(), w.phases.end());
    return out;
}

double headingChange (Cruise& c, double seconds)
{
    const double before = c.world.heading;
    c.run (seconds);
    return c.world.heading - before;
}
} // namespace

TEST (FathomelTravel, clampsItsInputsAndNamesTheGearsSpeeds)
{
    FathomelWorld world;
    FathomelTravel travel { world };
    for (const auto& [given, gear] : { std::pair { 0, 1 }, { -5, 1 }, { 2, 2 }, { 3, 3 }, { 99, 3 } })
    {
        travel.setGear (given);
        EXPECT_EQ (travel.gear, gear) << given;
    }
    for (const auto& [given, steering] : { std::pair { std::numeric_limits<float>::quiet_NaN(), 0.0 }, { 7.0f, 1.0 }, { -0.25f, -0.25 }, { -3.0f, -1.0 } })
    {
        travel.steer (given);
        EXPECT_EQ (travel.steering, steering) << given;
    }
    EXPECT_EQ (FathomelTravel::speedOfGear (0), 1.6f);
    EXPECT_EQ (FathomelTravel::speedOfGear (2), 3.6f);
    EXPECT_EQ (FathomelTravel::speedOfGear (9), 7.2f);

    // The first advance makes the world at the gear's speed and settles the camera on the floor.
    travel.setGear (2);
    travel.advance (frame);
    EXPECT_TRUE (world.generated);
    EXPECT_NEAR (world.basePitch, -7.5 * degree, 1e-15);
    EXPECT_NEAR (world.speed, 3.6, 1e-12);
    EXPECT_GE (world.altitude, world.heightAt (world.x, world.z) + 1.1);
}

TEST (FathomelTravel, aStepOfNothingMovesNothingAndOnlyClearsThePeak)
{
    Cruise c;
    c.travel.setGear (3);
    c.travel.setListening (true);
    c.run (3.0);
    c.travel.hear (0.9f, 1.0f);
    const auto before = travelState (c.world);
    c.travel.advance (0.0);
    EXPECT_EQ (travelState (c.world), before);
    EXPECT_EQ (c.world.lastStep, 0.0);
    EXPECT_EQ (c.travel.peak, 0.0f);
}

TEST (FathomelTravel, anAttackIsASuddenRiseOfTheBassAndWaitsAtLeast140MillisecondsForTheNext)
{
    // Rises read against the level follower: a jump to full level (peak 1) from a follower of 1 - rise.
    const struct
    {
        double rise;
        double strength; // -1: no attack
    } rises[] = { { 0.2, -1.0 }, { 0.28, -1.0 }, { 0.3, 0.48 }, { 0.7, 1.0 }, { 0.9, 1.0 } };
    for (const auto& r : rises)
    {
        Cruise c;
        c.travel.setListening (true);
        c.run (1.0);
        c.travel.levelFollower = 1.0 - r.rise;
        c.travel.hear (1.0f, 1.0f);
        c.travel.advance (frame);
        if (r.strength < 0.0)
            EXPECT_GT (c.world.attackAge, 1.0) << r.rise;
        else
        {
            EXPECT_EQ (c.world.attackAge, frame) << r.rise;
            EXPECT_NEAR (c.world.attackStrength, r.strength, 1e-9) << r.rise;
        }
    }

    // From silence to -12 dBFS: full strength; a second jump 50 ms later counts for nothing.
    Cruise c;
    c.travel.setListening (true);
    c.run (1.0);
    c.travel.hear (std::pow (10.0f, -12.0f / 20.0f), 1.0f);
    c.travel.advance (frame);
    EXPECT_EQ (c.world.attackAge, frame);
    EXPECT_NEAR (c.world.attackStrength, 1.0, 1e-6);
    c.run (3 * frame);
    c.world.attackStrength = 0.5;
    c.travel.hear (1.0f, 1.0f);
    c.travel.advance (frame);
    EXPECT_NEAR (c.world.attackAge, 5 * frame, 1e-12);
    EXPECT_EQ (c.world.attackStrength, 0.5);

    // Not listening: nothing is heard, and stopping ends a running attack.
    c.run (1.0);
    c.travel.hear (1.0f, 1.0f);
    c.travel.setListening (false);
    EXPECT_EQ (c.travel.peak, 0.0f);
    EXPECT_EQ (c.world.attackAge, 10000.0);
    EXPECT_EQ (c.world.attackStrength, 0.0);
    c.travel.hear (1.0f, 1.0f);
    EXPECT_EQ (c.travel.peak, 0.0f);
}

TEST (FathomelTravel, parkedTheCraftStopsTurnsSlowlyAndMeandersAgainOnlyTwoSecondsAfterRelease)
{
    Cruise c;
    c.travel.setGear (3);
    c.run (5.0);
    c.travel.setParked (true);
    c.run (5.0);
    EXPECT_LT (c.world.speed, 0.01);
    EXPECT_GT (c.world.parkedBlend, 0.6);

    c.travel.steer (1.0f);
    c.run (2.0);
    for (int second = 0; second < 3; ++second)
    {
        const double turned = headingChange (c, 1.0);
        EXPECT_GT (turned, 9.9 * degree);
        EXPECT_LE (turned, 10.0 * degree + 1e-9);
    }
    c.travel.steer (0.0f);
    c.run (10.0);
    EXPECT_LT (std::abs (headingChange (c, 1.0)), 1e-9); // no meander while parked

    c.travel.setParked (false);
    EXPECT_LT (std::abs (headingChange (c, 1.95)), 1e-9);
    c.run (3.05);
    // From 5 s after release the meander turns by itself, at most 3.5 degrees a second.
    double largest = 0.0;
    for (int second = 0; second < 30; ++second)
    {
        const double turned = std::abs (headingChange (c, 1.0));
        EXPECT_LE (turned, 3.5 * degree + 1e-9);
        largest = std::max (largest, turned);
    }
    EXPECT_GT (largest, 1.0 * degree);
}

TEST (FathomelTravel, aVisitorComesOnTheSteeredSideAndTurnsAwayWhenItComesTooNear)
{
    for (const float side : { 1.0f, -1.0f })
    {
        Cruise c;
        c.run (1.0);
        c.travel.nextVisitorTime = c.world.clock + frame / 2.0;
        c.travel.steer (side);
        c.travel.advance (frame);
        ASSERT_TRUE (c.world.visitorActive) << side;
        EXPECT_EQ (c.world.visitorNumber, 0);
        EXPECT_EQ (c.travel.visitorCount, 1);
        // Its bearing from the craft's heading: 58 to 64 degrees to the steered side.
        const double dx = c.world.visitorX - c.world.x, dz = c.world.visitorZ - c.world.z;
        const double bearing = std::atan2 (dx, -dz) - c.world.heading;
        const double relative = std::remainder (bearing, 2.0 * pi) * side;
        EXPECT_GT (relative, 57.0 * degree) << side;
        EXPECT_LT (relative, 65.0 * degree) << side;
        EXPECT_NEAR (std::hypot (dx, dz), c.world.visitorDistance, 0.5);
    }

    // 8 m beside the parked craft and swimming across its view: it turns straight away from it at
    // 25 degrees a second, and speeds up.
    Cruise c;
    c.run (1.0);
    c.travel.setParked (true);
    c.world.speed = 0.0;
    c.world.visitorActive = true;
    c.world.visitorX = c.world.x + 8.0;
    c.world.visitorZ = c.world.z;
    c.world.visitorDirection = { 0.0, 1.0 };
    c.world.visitorSpeed = c.world.visitorCruise = 2.0;
    c.world.visitorHover = 3.0;
    c.world.visitorAltitude = c.world.heightAt (c.world.visitorX, c.world.visitorZ) + 3.0;
    const auto fromAway = [&c] {
        const double ox = c.world.visitorX - c.world.x, oz = c.world.visitorZ - c.world.z;
        const double d = std::hypot (ox, oz);
        return std::acos ((ox * c.world.visitorDirection[0] + oz * c.world.visitorDirection[1]) / d);
    };
    for (int i = 0; i < 30; ++i)
    {
        const auto before = c.world.visitorDirection;
        const double angle = fromAway();
        c.travel.advance (frame);
        const auto& after = c.world.visitorDirection;
        const double turned = std::acos (std::clamp (before[0] * after[0] + before[1] * after[1], -1.0, 1.0));
        EXPECT_NEAR (turned, 25.0 * degree * frame, 1e-6) << "frame " << i;
        EXPECT_LT (fromAway(), angle) << "frame " << i;
        EXPECT_LT (c.world.visitorDistance, 12.0);
    }
    EXPECT_GT (c.world.visitorSpeed, 2.8); // towards the cruise speed + 3 m/s
}

TEST (FathomelTravel, theCameraStaysAboveTheFloorAndCrossesTheWorldsWrapWithoutAJump)
{
    Cruise c;
    c.travel.setGear (3);
    c.travel.setListening (true);
    for (int i = 0; i < 60 * 120; ++i)
    {
        c.travel.steer (static_cast<float> (std::sin (i * 0.002)));
        c.travel.hear (i % 97 < 3 ? 0.5f : 0.001f, 1.0f);
        c.travel.advance (frame);
        ASSERT_GE (c.world.altitude, c.world.heightAt (c.world.x, c.world.z) + 1.1 - 1e-9) << "frame " << i;
        ASSERT_TRUE (c.world.x >= 0.0 && c.world.x < worldPeriod && c.world.z >= 0.0 && c.world.z < worldPeriod);
    }

    // Heading east (forward (1, 0)) just before the wrap.
    c.travel.placeAt (worldPeriod - 6.0, 800.0, pi / 2.0);
    c.travel.steer (0.0f);
    c.run (0.25);
    double previousX = c.world.x, previousAltitude = c.world.altitude;
    bool wrapped = false;
    for (int i = 0; i < 60; ++i)
    {
        c.travel.advance (frame);
        const double moved = c.world.x - previousX + (c.world.x < previousX ? worldPeriod : 0.0);
        wrapped = wrapped || c.world.x < previousX;
        EXPECT_NEAR (moved, c.world.speed * frame, 0.02) << "frame " << i;
        EXPECT_LT (std::abs (c.world.altitude - previousAltitude), 0.2) << "frame " << i;
        previousX = c.world.x;
        previousAltitude = c.world.altitude;
    }
    EXPECT_TRUE (wrapped);

    // A visitor just across the wrap is 10 m away, not a world away.
    c.world.visitorActive = true;
    c.world.visitorX = 3.0;
    c.world.visitorZ = c.world.z;
    c.world.x = worldPeriod - 7.0;
    c.world.visitorDirection = { 1.0, 0.0 };
    c.travel.advance (frame);
    EXPECT_NEAR (c.world.visitorDistance, 10.0, 0.3);
    EXPECT_TRUE (c.world.visitorActive);
}

TEST (FathomelTravel, aPoseAfterTravelChangesOnlyTheGearAndItsSpeed)
{
    Cruise c;
    c.run (3.0);
    auto before = travelState (c.world);
    c.travel.pose (3);
    EXPECT_EQ (c.travel.gear, 3);
    EXPECT_EQ (c.world.speed, 7.2);
    EXPECT_EQ (travelState (c.world), before);
    c.travel.pose (3);
    EXPECT_EQ (travelState (c.world), before);

    // A pose before any time passed settles the camera on the floor at once.
    FathomelWorld world;
    FathomelTravel still { world };
    still.pose (2);
    EXPECT_TRUE (world.generated);
    EXPECT_EQ (world.speed, 3.6);
    EXPECT_GE (world.altitude, world.heightAt (world.x, world.z) + 1.1);
    EXPECT_NE (world.pitch, -3.5 * degree);
    EXPECT_EQ (world.laggedHeading, world.heading);
}

TEST (FathomelTravel, placingTheCameraRestartsTheCruiseOverTheSameGeneratedTables)
{
    Cruise c;
    c.travel.setGear (2);
    c.travel.setParked (true);
    c.travel.steer (0.4f);
    c.run (2.0);
    c.travel.nextVisitorTime = 0.0;
    c.travel.visitorCount = 3;
    c.world.jellies[5].runtime[3] = 12.0;
    c.travel.placeAt (5000.0, -40.0, 1.25);

    const auto& fresh = generatedSeaFloor();
    EXPECT_EQ (fingerprint (c.world.heightMap), fingerprint (fresh.heightMap));
    EXPECT_EQ (c.world.detailMap, fresh.detailMap);
    EXPECT_EQ (c.world.causticMap, fresh.causticMap);
    EXPECT_EQ (jellyNumbers (c.world), jellyNumbers (fresh));
    EXPECT_EQ (c.world.x, 5000.0);
    EXPECT_EQ (c.world.z, worldPeriod - 40.0);
    EXPECT_EQ (c.world.heading, 1.25);
    EXPECT_EQ (c.world.laggedHeading, 1.25);
    EXPECT_EQ (c.world.clock, 0.0);
    EXPECT_EQ (c.world.speed, 0.0); // still parked
    EXPECT_EQ (c.travel.gear, 2);
    EXPECT_EQ (c.travel.steering, 0.0);
    EXPECT_EQ (c.travel.visitorCount, 0);
    EXPECT_EQ (c.travel.nextVisitorTime, 40.0);
}
