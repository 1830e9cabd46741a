#include "editions/d/walker/WalkerDrive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestruneamp::cindral;

TEST (WalkerDrive, clampsGearSteeringAndTempoAsTheSceneContractAsks)
{
    WalkerDrive drive;
    const struct
    {
        int given, gear;
    } gears[] = { { 0, 1 }, { -5, 1 }, { 1, 1 }, { 2, 2 }, { 3, 2 }, { 99, 2 } };
    for (const auto& g : gears)
    {
        drive.setGear (g.given);
        EXPECT_EQ (drive.scene().gear, g.gear) << g.given;
    }
    drive.pose (7, false);
    EXPECT_EQ (drive.scene().gear, 2);

    const struct
    {
        float given;
        double steer;
    } steering[] = { { std::numeric_limits<float>::quiet_NaN(), 0.0 }, { 7.0f, 1.0 }, { -0.25f, -0.25 }, { -3.0f, -1.0 } };
    for (const auto& s : steering)
    {
        drive.steer (s.given);
        EXPECT_EQ (drive.scene().steer, s.steer) << s.given;
    }

    const struct
    {
        double given, tempo;
    } tempos[] = { { -20.0, 0.0 }, { 1000.0, 300.0 }, { std::numeric_limits<double>::quiet_NaN(), 0.0 }, { 97.5, 97.5 } };
    for (const auto& t : tempos)
    {
        drive.setTempo (t.given);
        EXPECT_EQ (drive.scene().tempo, t.tempo) << t.given;
    }
}

TEST (WalkerDrive, aGearsSpeedFollowsTheTempoWhenThereIsOne)
{
    WalkerDrive drive;
    EXPECT_FLOAT_EQ (drive.speedOfGear (1, false), 0.62f * 2.9f);
    EXPECT_FLOAT_EQ (drive.speedOfGear (0, false), 0.62f * 2.9f);
    EXPECT_FLOAT_EQ (drive.speedOfGear (2, false), 3.9f);
    EXPECT_FLOAT_EQ (drive.speedOfGear (3, false), 3.9f); // two gears
    drive.setTempo (120.0);
    EXPECT_FLOAT_EQ (drive.speedOfGear (1, false), 2.9f);
    EXPECT_FLOAT_EQ (drive.speedOfGear (2, false), 2.0f * 3.9f);
}

TEST (WalkerDrive, theHeardPeakBecomesALevelFromMinus50ToMinus12DecibelsOnceAFrame)
{
    const struct
    {
        float peak;
        double level;
    } cases[] = { { 0.0f, 0.0 }, { 1.0f, 1.0 }, { std::pow (10.0f, -2.5f), 0.0 }, { std::pow (10.0f, -31.0f / 20.0f), 0.5 }, { -0.1f, 30.0 / 38.0 } };
    for (const auto& c : cases)
    {
        WalkerDrive drive;
        drive.setListening (true);
        drive.hear (c.peak, 1.0f);
        drive.advance (0.0);
        EXPECT_NEAR (drive.scene().level, c.level, 1e-4) << c.peak;
        EXPECT_EQ (drive.heardPeak(), 0.0f);
    }

    WalkerDrive drive;
    drive.hear (0.7f, 1.0f);
    EXPECT_EQ (drive.heardPeak(), 0.0f); // not listening
    drive.setListening (true);
    drive.hear (0.7f, 1.0f);
    drive.hear (-0.9f, 1.0f);
    drive.hear (0.2f, 1.0f);
    EXPECT_EQ (drive.heardPeak(), 0.9f);
    drive.setListening (false);
    EXPECT_EQ (drive.heardPeak(), 0.0f);
}

TEST (WalkerDrive, advancingOrPosingBuildsTheWorldAndPosingSetsTheGaitAtOnce)
{
    WalkerDrive drive;
    EXPECT_FALSE (drive.scene().built);
    drive.advance (0.02);
    EXPECT_TRUE (drive.scene().built);
    EXPECT_NEAR (drive.scene().time, 0.02, 1e-12);

    WalkerDrive posed;
    posed.pose (2, false);
    EXPECT_TRUE (posed.scene().built);
    EXPECT_EQ (posed.scene().time, 0.0);
    EXPECT_EQ (posed.scene().cadence, 1.0);
    EXPECT_FLOAT_EQ (posed.speed(), 3.9f);
    posed.pose (1, false);
    EXPECT_FLOAT_EQ (posed.speed(), 0.62f * 2.9f);
}

TEST (WalkerDrive, placingRestartsTheWorldThereKeepingGearAndTempo)
{
    WalkerDrive drive;
    drive.setGear (2);
    drive.setTempo (90.0);
    for (int i = 0; i < 30; ++i)
        drive.advance (0.05);
    // A place clear of stems (a walker placed inside one is pushed out at once).
    double x = 500.0;
    for (int tries = 0; tries < 50; ++tries, x += 37.0)
    {
        drive.placeAt (x, 700.0, 1.0);
        if (drive.scene().walkerX == x && drive.scene().walkerZ == 700.0)
            break;
    }
    const auto& world = drive.scene();
    ASSERT_EQ (world.walkerX, x);
    EXPECT_TRUE (world.built);
    EXPECT_EQ (world.time, 0.0);
    EXPECT_EQ (world.heading, 1.0);
    EXPECT_EQ (world.gear, 2);
    EXPECT_EQ (world.tempo, 90.0);
    EXPECT_NEAR (world.bodyHeight, (2.0 * world.groundAt (x, 700.0) + world.groundAt (x + 4.0 * std::sin (1.0), 700.0 - 4.0 * std::cos (1.0)) + world.groundAt (x - 3.0 * std::sin (1.0), 700.0 + 3.0 * std::cos (1.0))) / 4.0,
                 1e-9);
}

TEST (WalkerDrive, withoutACurrentContextTheBuildFailsAndSaysSo)
{
    WalkerDrive drive;
    EXPECT_FALSE (drive.buildGl());
    EXPECT_EQ (drive.glError(), "no GL context was current to build it in");
    EXPECT_TRUE (drive.scene().built);
    drive.releaseGl(); // nothing was built: nothing to delete
    std::vector<std::uint8_t> pixels (3, 7);
    int width = -1, height = -1;
    EXPECT_FALSE (drive.readPixels (pixels, width, height));
    EXPECT_EQ (pixels, std::vector<std::uint8_t> (3, 7));
    drive.render (100, 100, 0, 0, 0, 1.0f); // before a build: draws nothing, touches no GL
    EXPECT_EQ (drive.width(), 0);
    EXPECT_EQ (drive.frameMillis(), -1.0f);
}

TEST (WalkerDrive, answersTheSceneConstants)
{
    WalkerDrive drive;
    EXPECT_STREQ (drive.name(), "Walker");
    EXPECT_EQ (drive.gearCount(), 2);
    EXPECT_EQ (drive.softwareLook(), 3);
    EXPECT_EQ (drive.sceneFactor(), 0.45);
    EXPECT_FALSE (drive.ready());
    EXPECT_TRUE (drive.hitTest (0.3f, 0.9f));
}
