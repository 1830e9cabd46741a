#include "editions/b/world/QuorSky.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

using namespace kestruneamp::quor;

namespace
{
constexpr double degree = 0.017453292519943295;

double dot (const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void expectColour (const Vec3& colour, double r, double g, double b)
{
    EXPECT_NEAR (colour[0], r, 1e-9);
    EXPECT_NEAR (colour[1], g, 1e-9);
    EXPECT_NEAR (colour[2], b, 1e-9);
}
} // namespace

TEST (QuorSky, theBlendTakesTheSunFromBehindTheGiantToItsLimbAndAcrossTheSky)
{
    const double rj = giantAngularRadius();
    EXPECT_NEAR (rj, 9.76 * degree, 0.01 * degree);

    const SkyState eclipse = skyState (1.0, 0.0);
    EXPECT_NEAR (eclipse.separation, rj - 4.6 * degree, 1e-12);
    EXPECT_EQ (eclipse.sunShare, 0.0);
    EXPECT_EQ (eclipse.eclipseDepth, 1.0);
    EXPECT_EQ (eclipse.sunLoss, 1.0);
    EXPECT_EQ (eclipse.darkness, 1.0);
    EXPECT_EQ (eclipse.dashboardDaylight, 0.0);

    const SkyState limb = skyState (1.0, 0.06);
    EXPECT_NEAR (limb.separation, rj, 1e-12);
    EXPECT_NEAR (limb.sunShare, 0.5, 1e-9);
    EXPECT_EQ (limb.approach, 1.0);
    expectColour (limb.sunColour, 1.0, 0.33, 0.12);

    const SkyState day = skyState (1.0, 1.0);
    EXPECT_NEAR (day.rawAltitude, 17.0 * degree, 1e-12);
    EXPECT_NEAR (day.separation, 3.141592653589793 - 27.5 * degree, 1e-3);
    EXPECT_NEAR (day.separation, 2.6616, 1e-4);
    EXPECT_EQ (day.sunShare, 1.0);
    EXPECT_EQ (day.approach, 0.0);
    expectColour (day.sunColour, 1.0, 0.975, 0.94);
    EXPECT_GT (day.dashboardDaylight, 0.9);

    // The three pieces of the blend's curve meet with equal value.
    for (double m : { 0.06, 0.35 })
        EXPECT_NEAR (skyState (1.0, m - 1e-9).separation, skyState (1.0, m + 1e-9).separation, 1e-6) << m;
}

TEST (QuorSky, theDriveTakesTheSunFromNightToALowDay)
{
    EXPECT_EQ (skyState (0.35, 1.0).rawAltitude, 0.0);
    const SkyState night = skyState (0.0, 1.0);
    EXPECT_NEAR (night.rawAltitude, -11.0 * degree, 1e-12);
    EXPECT_EQ (night.sunGate, 0.0);
    EXPECT_EQ (night.darkness, 1.0);
    EXPECT_NEAR (night.exposureDivisor, 1.6, 1e-12);

    // Out-of-range knobs give the values of the nearest end.
    const struct
    {
        double drive, blend, clampedDrive, clampedBlend;
    } cases[] = { { -3.0, 0.5, 0.0, 0.5 }, { 7.0, 0.5, 1.0, 0.5 }, { 0.5, -1.0, 0.5, 0.0 }, { 0.5, 2.0, 0.5, 1.0 } };
    for (const auto& c : cases)
    {
        const SkyState a = skyState (c.drive, c.blend), b = skyState (c.clampedDrive, c.clampedBlend);
        EXPECT_EQ (a.sunAltitude, b.sunAltitude);
        EXPECT_EQ (a.separation, b.separation);
        EXPECT_EQ (a.dashboardDaylight, b.dashboardDaylight);
    }

    // The Sun stands where the state says: its direction is the separation away from the giant.
    const GiantFrame& frame = giantFrame();
    for (double blend : { 0.1, 0.4, 0.8 })
    {
        const SkyState s = skyState (0.7, blend);
        EXPECT_NEAR (std::acos (std::clamp (dot (s.sunDirection, frame.toCentre), -1.0, 1.0)), s.separation, 1e-6) << blend;
        EXPECT_NEAR (std::asin (s.sunDirection[1]), s.sunAltitude, 1e-9);
    }
}

TEST (QuorSky, theGiantsFrameIsOrthonormalAndTheSameOnEveryThread)
{
    GiantFrame other {};
    std::thread first ([&other] { other = giantFrame(); });
    const GiantFrame& frame = giantFrame();
    first.join();
    EXPECT_EQ (other.toCentre, frame.toCentre);

    const Vec3* axes[3] = { &frame.toCentre, &frame.right, &frame.up };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR (dot (*axes[i], *axes[j]), i == j ? 1.0 : 0.0, 1e-12) << i << j;
    EXPECT_EQ (frame.right[1], 0.0);
    EXPECT_NEAR (dot (frame.axis, frame.axis), 1.0, 1e-12);
    EXPECT_NEAR (std::asin (frame.toCentre[1]), giantElevation, 1e-12);

    const auto& list = moons();
    EXPECT_STREQ (list[0].name, "Europa");
    EXPECT_STREQ (list[1].name, "Ganymede");
    EXPECT_NEAR (std::asin (list[0].direction[1]), 0.16406094968746698, 1e-12);
}

TEST (QuorSky, theMilkyWayCrossesTheHorizonAt111DegreesAndClimbsAt58)
{
    const MilkyWayFrame& band = milkyWayFrame();
    const Vec3* axes[3] = { &band.along, &band.climb, &band.pole };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR (dot (*axes[i], *axes[j]), i == j ? 1.0 : 0.0, 1e-12) << i << j;
    const Vec3 horizon = skyDirection (1.9477874452256718, 0.0);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR (band.along[k], horizon[k], 1e-12) << k;
    EXPECT_NEAR (std::asin (band.climb[1]), 1.0122909661567112, 1e-12);
    // The pole is along × climb, so it leans below the horizon (the dark lane's side depends on it).
    EXPECT_NEAR (band.pole[1], -std::cos (1.0122909661567112), 1e-12);
}
