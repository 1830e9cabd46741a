#include "editions/b/world/QuorDrive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace kestruneamp;
using namespace kestruneamp::quor;

namespace
{
// A drive whose world is generated, standing in the given gear.
struct Rover
{
    QuorDrive drive { Art {} };

    explicit Rover (int gear = 1, bool parked = false)
    {
        drive.setGear (gear);
        drive.setParked (parked);
        drive.advance (0.0);
    }

    const QuorWorld& world() const { return drive.scene(); }

    void run (double seconds, double dt)
    {
        for (int n = static_cast<int> (std::llround (seconds / dt)); n > 0; --n)
            drive.advance (dt);
    }
};

// The peak that puts the hit scale (−50 dB .. −12 dB) at a level.
float peakForLevel (double level)
{
    return static_cast<float> (std::pow (10.0, (level * 38.0 - 50.0) / 20.0));
}

double smootherstep (double x)
{
    return x * x * x * (10.0 - 15.0 * x + 6.0 * x * x);
}
} // namespace

TEST (QuorDrive, theFirstStepGeneratesTheWorldRecordsTheHistoryAndSnapsTheEye)
{
    QuorDrive drive { Art {} };
    EXPECT_FALSE (drive.scene().generated);
    drive.advance (1.0 / 60.0);
    const QuorWorld& w = drive.scene();
    ASSERT_TRUE (w.generated);
    EXPECT_EQ (w.tilt, -0.05235987755982988);
    EXPECT_EQ (w.lastTick, 0);
    EXPECT_NE (w.activityHistory[0], 0); // the plume beside Jupiter idles awake at 0.18
    for (int tick = 0; tick < 256; ++tick)
        ASSERT_EQ (w.activityHistory[static_cast<std::size_t> (tick)], w.activityHistory[0]);
    const double ground = groundHeight (w, w.cameraX, w.cameraZ);
    EXPECT_NEAR (w.eyeHeight, ground + 2.6, 0.01); // no easing up from 0
    EXPECT_GT (drive.glow(), 0.0f);                // the Sun starts below the horizon: the dashboard glows
}

TEST (QuorDrive, leavingParkDrivesOffOnTheSmootherstepProfile)
{
    const struct
    {
        int gear;
        double duration, speed;
    } gears[] = { { 2, 5.5, 9.5 }, { 1, 4.0, 4.5 } };
    constexpr double dt = 1.0 / 64.0; // exact in binary, so the quarters fall on steps
    for (const auto& g : gears)
    {
        Rover rover (g.gear, true);
        rover.run (1.0, dt);
        ASSERT_EQ (rover.world().speed, 0.0) << g.gear;
        ASSERT_EQ (rover.world().lateralOffset, 5.4);
        rover.drive.setParked (false);
        for (int quarter = 1; quarter <= 4; ++quarter)
        {
            rover.run (g.duration / 4.0, dt);
            const double e = smootherstep (quarter / 4.0);
            EXPECT_NEAR (rover.world().speed, g.speed * e, 1e-9) << g.gear << " quarter " << quarter;
            EXPECT_NEAR (rover.world().lateralOffset, 5.4 + (1.9 - 5.4) * e, 1e-9) << g.gear << " quarter " << quarter;
        }
        EXPECT_EQ (rover.world().speed, g.speed);
        EXPECT_EQ (rover.world().lateralOffset, 1.9);
        EXPECT_FALSE (rover.world().launch.has_value());
    }

    // A change of gear drops the launch; the speed then eases to the new gear's.
    Rover rover (2, true);
    rover.drive.setParked (false);
    rover.run (1.0, dt);
    rover.drive.setGear (1);
    rover.drive.advance (dt);
    EXPECT_FALSE (rover.world().launch.has_value());
    rover.run (10.0, dt);
    EXPECT_NEAR (rover.world().speed, 4.5, 1e-3);
}

TEST (QuorDrive, enteringParkSlowsWithA16SecondConstantAndDriftsOutOnlyWhileMoving)
{
    Rover rover (2);
    rover.run (8.0, 1.0 / 50.0);
    ASSERT_NEAR (rover.world().speed, 9.5, 1e-3);
    const double start = rover.world().speed;
    rover.drive.setParked (true);
    rover.run (1.6, 1.0 / 50.0);
    EXPECT_NEAR (rover.world().speed, start * std::exp (-1.0), 1e-9);
    EXPECT_GT (rover.world().lateralOffset, 1.9);

    rover.run (12.0, 1.0 / 50.0);
    EXPECT_EQ (rover.world().speed, 0.0);
    const double standing = rover.world().lateralOffset;
    EXPECT_GT (standing, 4.0);
    EXPECT_LT (standing, 5.6);
    const double odometer = rover.world().odometer;
    rover.run (5.0, 1.0 / 50.0);
    EXPECT_NEAR (rover.world().lateralOffset, standing, 1e-3);
    EXPECT_EQ (rover.world().odometer, odometer);
}

TEST (QuorDrive, aLevelJumpAbove028BecomesAHitOnlyOutsideTheHoldOff)
{
    constexpr double dt = 1.0 / 60.0;
    {
        Rover rover;
        rover.drive.setListening (true);
        rover.drive.hear (peakForLevel (0.2799), 1.0f);
        rover.drive.advance (dt);
        EXPECT_EQ (rover.world().hitCount, 0);
    }
    Rover rover;
    rover.drive.setListening (true);
    rover.drive.hear (peakForLevel (0.2801), 1.0f);
    rover.drive.advance (dt);
    ASSERT_EQ (rover.world().hitCount, 1);
    EXPECT_NEAR (rover.world().hitStrength, 0.448, 1e-3);
    EXPECT_EQ (rover.drive.heardPeak(), 0.0f);

    // Full level one frame later: a jump, but within 0.14 s of the last hit.
    rover.drive.hear (1.0f, 1.0f);
    rover.drive.advance (dt);
    EXPECT_EQ (rover.world().hitCount, 1);
    rover.run (0.5, dt); // silence: the follower falls again
    rover.drive.hear (1.0f, 1.0f);
    rover.drive.advance (dt);
    EXPECT_EQ (rover.world().hitCount, 2);
    EXPECT_EQ (rover.world().hitStrength, 1.0);
    EXPECT_GT (rover.world().activityDrive, 0.0);

    // Turning the light off clears the hit state; while off nothing is heard.
    rover.drive.setListening (false);
    EXPECT_EQ (rover.world().hitAge, 10000.0);
    EXPECT_EQ (rover.world().hitStrength, 0.0);
    EXPECT_EQ (rover.world().hitEnergy, 0.0);
    EXPECT_TRUE (rover.world().bursts.empty());
    EXPECT_EQ (rover.drive.levelFollower(), 0.0);
    rover.drive.hear (1.0f, 1.0f);
    EXPECT_EQ (rover.drive.heardPeak(), 0.0f);
    rover.drive.advance (dt);
    EXPECT_EQ (rover.world().hitCount, 2);
}

TEST (QuorDrive, aStepOfZeroTakesOverTheKnobsAndMovesNothing)
{
    Rover rover;
    rover.drive.setListening (true);
    const QuorWorld before = rover.world();
    rover.drive.setDriveKnob (0.7);
    rover.drive.setBlendKnob (std::numeric_limits<double>::quiet_NaN());
    rover.drive.setPresenceKnob (3.0);
    rover.drive.hear (1.0f, 1.0f);
    rover.drive.advance (0.0);
    const QuorWorld& w = rover.world();
    EXPECT_EQ (w.driveTarget, 0.7);
    EXPECT_EQ (w.blendTarget, 0.0);
    EXPECT_EQ (w.snowTarget, 1.0);
    EXPECT_EQ (rover.drive.heardPeak(), 0.0f);
    EXPECT_EQ (w.hitCount, 0);
    EXPECT_EQ (w.clock, before.clock);
    EXPECT_EQ (w.smoothedDrive, before.smoothedDrive);
    EXPECT_EQ (w.travel, before.travel);
    EXPECT_EQ (w.dialReading, before.dialReading);
    EXPECT_EQ (rover.drive.glow(), static_cast<float> (1.0 - w.dashboardDaylight));

    // The knobs then steer the sky as the smoothed values follow them.
    rover.run (20.0, 0.05);
    EXPECT_NEAR (rover.world().smoothedDrive, 0.7, 1e-4);
    EXPECT_EQ (rover.world().sky.separation, skyState (rover.world().smoothedDrive, rover.world().smoothedBlend).separation);
}

TEST (QuorDrive, theDialSubstepsAt240HzAndItsNeedleStaysOnTheScale)
{
    EXPECT_EQ (dialSubsteps (0.05), 12);
    EXPECT_EQ (dialSubsteps (1.0 / 60.0), 4);
    EXPECT_EQ (dialSubsteps (0.0), 1);

    Rover rover (2);
    rover.drive.setListening (true);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> level (0.0f, 1.0f);
    double highest = 0.0;
    for (int frame = 0; frame < 3000; ++frame)
    {
        rover.drive.hear (frame % 7 == 0 ? 1.0f : level (random) * 0.01f, 1.0f);
        rover.drive.advance (frame % 3 == 0 ? 0.05 : 1.0 / 60.0);
        ASSERT_GE (rover.world().dialReading, 0.0) << frame;
        ASSERT_LE (rover.world().dialReading, 1.0) << frame;
        highest = std::max (highest, rover.world().dialReading);
        ASSERT_LE (rover.world().bursts.size(), 6u);
    }
    EXPECT_GT (highest, 0.7);
}

TEST (QuorDrive, theTravelWrapsAtTheLoopsEndWhileTheOdometerGrows)
{
    Rover rover (2);
    const double length = loopLength();
    rover.drive.placeAt (offsetLoopPoint (length - 0.2, 0.0).x, offsetLoopPoint (length - 0.2, 0.0).z, 0.0);
    EXPECT_NEAR (rover.world().travel, length - 0.2, 0.3);
    EXPECT_EQ (rover.world().eyeHeight, 0.0);
    const double odometer = rover.world().odometer;
    rover.run (0.5, 0.05);
    EXPECT_LT (rover.world().travel, 5.0);
    EXPECT_GT (rover.world().odometer, odometer + 2.0);
    EXPECT_GT (rover.world().eyeHeight, 0.0);
}

TEST (QuorDrive, poseSettlesAStillWithoutAdvancingTime)
{
    QuorDrive drive { Art {} };
    drive.pose (2, false);
    const QuorWorld& w = drive.scene();
    ASSERT_TRUE (w.generated);
    EXPECT_EQ (w.clock, 0.0);
    EXPECT_EQ (w.gear, 2);
    EXPECT_EQ (w.speed, 9.5);
    EXPECT_GT (w.eyeHeight, 0.0);
    drive.pose (1, false);
    EXPECT_EQ (w.speed, 4.5);
}

TEST (QuorDrive, theSlotsKeepTheScenesContract)
{
    QuorDrive drive { Art {} };
    EXPECT_STREQ (drive.name(), "Quor");
    EXPECT_EQ (drive.gearCount(), 2);
    EXPECT_EQ (drive.speedOfGear (0, false), 4.5f);
    EXPECT_EQ (drive.speedOfGear (1, false), 4.5f);
    EXPECT_EQ (drive.speedOfGear (7, false), 9.5f);
    const struct
    {
        int given, gear;
    } gears[] = { { 0, 1 }, { -3, 1 }, { 1, 1 }, { 2, 2 }, { 9, 2 } };
    for (const auto& g : gears)
    {
        drive.setGear (g.given);
        EXPECT_EQ (drive.scene().gear, g.gear) << g.given;
    }
    EXPECT_FALSE (drive.buildGl()); // no GL context on this thread
    EXPECT_EQ (drive.glError(), "no GL context was current to build it in");
    const struct
    {
        int asked, passes;
    } passes[] = { { 0, 1 }, { -3, 1 }, { 40, 16 }, { 3, 3 } };
    for (const auto& p : passes)
    {
        drive.setPasses (p.asked);
        EXPECT_EQ (drive.renderer().repeat, p.passes) << p.asked;
    }
    EXPECT_TRUE (drive.scene().generated);
    EXPECT_LT (drive.frameMillis(), 0.0f);
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    EXPECT_FALSE (drive.readPixels (pixels, width, height));
    EXPECT_NE (newQuorDrive (Art {}), nullptr);
}

TEST (QuorDrive, theHitTestLetsThePointerThroughWhereTheDashboardIsSeeThrough)
{
    EXPECT_TRUE (QuorDrive (Art {}).hitTest (0.0f, 0.0f));

    // A 10 × 6 dashboard, opaque in its top-left pixel and in the block at column 2, row 1, read
    // once from the art sources, which the drive keeps.
    tallowby::Picture dashboard { 10, 6, std::vector<std::uint8_t> (10 * 6 * 4, 0) };
    dashboard.rgba[3] = 255;
    dashboard.rgba[(4 * 10 + 8) * 4 + 3] = 200;
    int reads = 0;
    Art art;
    art.dashboard = [&] {
        ++reads;
        return dashboard;
    };
    art.findText = [] (const std::string&) { return std::string ("kept"); };
    QuorDrive drive { std::move (art) };
    EXPECT_EQ (reads, 1);
    EXPECT_EQ (drive.hitMask().width, 3);
    EXPECT_EQ (drive.hitMask().height, 2);
    EXPECT_EQ (drive.artSources().findText (""), "kept");
    EXPECT_FALSE (drive.hitTest (0.0f, 0.0f));
    EXPECT_TRUE (drive.hitTest (0.5f, 0.2f));
    EXPECT_FALSE (drive.hitTest (0.99f, 0.99f));
    EXPECT_FALSE (drive.hitTest (5.0f, 5.0f)); // clamped to the last block
    EXPECT_FALSE (drive.hitTest (std::numeric_limits<float>::quiet_NaN(), -1.0f));

    // A dashboard that gives a malformed picture leaves the mask empty: the world takes every click.
    Art broken;
    broken.dashboard = [] { return tallowby::Picture { 10, 6, std::vector<std::uint8_t> (7, 255) }; };
    EXPECT_TRUE (QuorDrive (std::move (broken)).hitMask().empty());

    const struct
    {
        int width, height;
        std::size_t bytes;
    } wrong[] = { { 0, 6, 0 }, { 10, 6, 10 * 6 * 4 - 1 }, { 10, 6, 10 * 6 * 3 }, { -2, -2, 16 } };
    for (const auto& w : wrong)
        EXPECT_TRUE (HitMask::fromPicture (w.width, w.height, std::vector<std::uint8_t> (w.bytes, 255)).empty()) << w.width;
}
