#include "QuorWorldFixture.h"

#include "editions/b/world/QuorScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace kestruneamp::quor;
using kestruneamp::quor::testing::generatedWorld;
using kestruneamp::quor::testing::settledWorld;

namespace
{
double luminance (const Vec3& c)
{
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
}
} // namespace

TEST (QuorSceneValues, placeTheCameraAndItsClocks)
{
    QuorWorld w = settledWorld();
    w.cameraX = 24000.75;
    w.cameraZ = -3.25;
    w.clock = 100012.5;
    w.hitAge = 20000.0;
    w.travel = 12345.0;
    SceneValues v;
    fillCameraAndLight (v, w);
    EXPECT_EQ (v.origin, (Double2 { 24000.0, -4.0 }));
    EXPECT_EQ (v.cameraFraction, (Float2 { 0.75f, 0.75f }));
    EXPECT_EQ (v.cameraRelative[1], static_cast<float> (w.eyeHeight));
    EXPECT_DOUBLE_EQ (v.layerOffsets[0][0], 24000.0 / 2400.0 - 10.0);
    EXPECT_DOUBLE_EQ (v.layerOffsets[0][1], 1.0 - 4.0 / 2400.0);
    EXPECT_DOUBLE_EQ (v.layerOffsets[1][0], 0.0 + 0.37);
    EXPECT_DOUBLE_EQ (v.layerOffsets[2][1], 1.0 - 4.0 / 48.0 + 0.13);
    EXPECT_DOUBLE_EQ (v.time, 12.5);
    EXPECT_EQ (v.hitAge, 10000.0);
    EXPECT_DOUBLE_EQ (v.giantTime, 50006.25);
    fillMoonsGlowAndTravel (v, w);
    EXPECT_DOUBLE_EQ (v.travel, 2345.0);
    EXPECT_DOUBLE_EQ (v.snow, 0.015 + 0.985 * w.smoothedSnow * w.smoothedSnow);
}

// The Sun well up is clear whatever the ground does; low, it sinks behind it.
TEST (QuorSceneValues, theSunUpIsClearAbove0Point1RadiansAndHidesBehindTheGround)
{
    QuorWorld w = settledWorld();
    w.sky.sunShare = 0.5;
    w.sky.sunGate = 0.8;
    w.eyeHeight = -5000.0; // every sample of the ground stands far above the eye
    SceneValues v;
    w.sky.sunAltitude = 0.2;
    fillCameraAndLight (v, w);
    EXPECT_EQ (v.sunVisible, 0.4);
    EXPECT_EQ (v.sunUp, (Vec3 { 0.4, 0.4, 0.8 }));

    w.sky.sunAltitude = 0.05;
    fillCameraAndLight (v, w);
    EXPECT_EQ (v.sunUp, (Vec3 { 0.0, 0.0, 0.0 }));

    // From far above the ground the horizon lies below the Sun.
    w.eyeHeight = 5000.0;
    fillCameraAndLight (v, w);
    EXPECT_EQ (v.sunUp, (Vec3 { 0.4, 0.4, 0.8 }));
}

TEST (QuorSceneValues, theFillLightsTheGroundWithLuminanceOfItsStrength)
{
    QuorWorld w = settledWorld();
    SkyState& s = w.sky;
    s.separation = 1.0; // away from the giant, beyond its limb
    s.approach = 0.0;   // so the giant adds no key
    s.giantFade = 1.0;
    s.sunLoss = 0.0;
    s.exposureDivisor = 1.0;
    s.sunShare = s.sunGate = 0.0;
    SceneValues v;
    fillCameraAndLight (v, w);
    const Vec3 base { 0.105 * 4.16, 0.09 * 4.16, 0.07 * 4.16 };
    const Vec3 fill { v.ambientColour[0] - base[0], v.ambientColour[1] - base[1], v.ambientColour[2] - base[2] };
    // q = 0.035; the fill direction stands 30° up.
    EXPECT_NEAR (luminance (fill), 0.035 / (0.35 + 0.65 * 0.5), 1e-10);
    EXPECT_NEAR (fill[2] / fill[0], 1.2500203807670778 / 0.8967537514198601, 1e-12);
    EXPECT_EQ (v.keyStrength, 1.0);
    EXPECT_NEAR (std::hypot (v.terminator[1], v.terminator[2]), 1.0, 1e-12);
    EXPECT_EQ (v.terminator[3], 0.0015);

    // With neither the giant nor the fill the key is the Sun itself and the ambient is the giant's.
    s.giantFade = 0.0;
    s.sunShare = s.sunGate = 1.0;
    fillCameraAndLight (v, w);
    EXPECT_EQ (v.keyDirection, s.sunDirection);
    EXPECT_EQ (v.keyColour, v.sunColour);
    EXPECT_EQ (v.ambientDirection, giantFrame().toCentre);
    EXPECT_EQ (v.ambientColour, base);
}

TEST (QuorSceneValues, lavaLightsNeedALitLakeOrFountain)
{
    QuorWorld w = settledWorld();
    const Patera* lake = nullptr;
    for (const auto& p : w.paterae)
        if (p.lakeFraction > 0.0 && (lake == nullptr || p.lakeRadius > lake->lakeRadius))
            lake = &p;
    ASSERT_NE (lake, nullptr);
    for (auto& f : w.fountains)
        f.wakeLevel = 10.0;
    w.cameraX = lake->x + lake->lakeRadius + 20.0;
    w.cameraZ = lake->z;
    SceneValues v;
    fillLavaLightsAndLamps (v, w);
    ASSERT_GE (v.lavaLightCount, 1);
    EXPECT_EQ (v.lavaLights[0][0], static_cast<float> (lake->x - v.origin[0]));
    EXPECT_EQ (v.lavaLights[0][3], static_cast<float> (8.0 + 0.95 * lake->lakeRadius));
    EXPECT_GT (v.lavaAmbient[0], v.lavaAmbient[1]);

    for (auto& p : w.paterae)
        p.lakeFraction = 0.0;
    v = SceneValues {};
    fillLavaLightsAndLamps (v, w);
    EXPECT_EQ (v.lavaLightCount, 0);
    EXPECT_EQ (v.lavaAmbient, (Vec3 { 0.0, 0.0, 0.0 }));
}

TEST (QuorSceneValues, lampsLightOnlyInTheDarkNearestAheadFirst)
{
    QuorWorld w = settledWorld();
    w.heading = 0.0; // looking toward −z
    for (auto& list : w.hardwareByKind)
        list.clear();
    const double far[] = { 300.0, 40.0, 500.0, 11.0, 120.0, 60.0, 200.0, 90.0, 80.0 };
    for (const double d : far)
    {
        HardwarePlacement p;
        p.kind = 3;
        p.x = w.cameraX;
        p.z = w.cameraZ - d;
        p.y = 10.0;
        p.scale = d == 40.0 ? 0.0 : 1.0;
        w.hardwareByKind[3].push_back (p);
    }
    for (const double darkness : { 0.0, 0.02 })
    {
        w.darkness = darkness;
        SceneValues v;
        fillLavaLightsAndLamps (v, w);
        EXPECT_EQ (v.lampCount, 0);
        EXPECT_GT (v.lampBox[0], v.lampBox[2]);
        EXPECT_GT (v.lampBox[1], v.lampBox[3]);
        EXPECT_EQ (v.lamps[0], (Float4 { 0.0f, -1000000.0f, 0.0f, 1.0f }));
        EXPECT_EQ (v.lampColour, (Vec3 { 1.1 * darkness, 0.924 * darkness, 0.682 * darkness }));
    }
    w.darkness = 0.5;
    SceneValues v;
    fillCameraAndLight (v, w);
    fillLavaLightsAndLamps (v, w);
    ASSERT_EQ (v.lampCount, 6);
    // 11 m is too near, 500 m too far; the nearest six of the rest in order; a scale of 0 counts as 1.
    const double expected[] = { 40.0, 60.0, 80.0, 90.0, 120.0, 200.0 };
    for (int i = 0; i < 6; ++i)
    {
        const Float4& lamp = v.lamps[std::size_t (i)];
        EXPECT_EQ (lamp[3], 16.0f);
        EXPECT_NEAR (lamp[2] + v.origin[1], w.cameraZ - expected[i] + 0.3 * 16.0, 1e-3) << i;
        EXPECT_FLOAT_EQ (lamp[1], static_cast<float> (10.0 + 0.9 * 16.0));
    }
    EXPECT_NEAR (v.lampBox[3], v.lamps[0][2] + 40.0, 1e-3);
    EXPECT_NEAR (v.lampBox[1], v.lamps[5][2] - 40.0, 1e-3);
}

TEST (QuorSceneValues, theHitGlowFlashesAndFades)
{
    QuorWorld w = settledWorld();
    struct Case
    {
        double age, strength, aurora;
    };
    const Case cases[] = {
        { 0.0, 0.8, (0.7 + 1.6) * 0.8 * (3.0 - 2.0 * (0.05 / 0.07)) * (0.05 / 0.07) * (0.05 / 0.07) },
        { 9.0, 1.0, 0.0 },
        { 20.0, 1.0, 0.0 },
        { -0.05, 1.0, 0.0 },
        { 1.0, 0.0, 0.0 },
        { 1.5, 0.5, (0.7 * std::exp (-1.0) + 1.6 * std::exp (-6.0)) * 0.5 },
    };
    for (const auto& c : cases)
    {
        w.hitAge = c.age;
        w.hitStrength = c.strength;
        SceneValues v;
        fillCameraAndLight (v, w);
        fillMoonsGlowAndTravel (v, w);
        EXPECT_NEAR (v.aurora, c.aurora, 1e-12) << c.age;
        EXPECT_NEAR (v.flux, 0.8 * c.aurora, 1e-12) << c.age;
    }
}

TEST (QuorSceneValues, writeThePateraeTableWithTheirGlows)
{
    QuorWorld w = settledWorld();
    SceneFrame frame;
    buildSceneFrame (frame, w);
    const SceneValues& v = frame.values;
    ASSERT_EQ (w.paterae.size(), 9u);
    EXPECT_EQ (v.calderaCount, 9);
    int lakes = 0;
    for (std::size_t i = 0; i < 9; ++i)
    {
        const Patera& p = w.paterae[i];
        EXPECT_EQ (v.calderaA[i][0], static_cast<float> (p.x - v.origin[0]));
        EXPECT_EQ (v.calderaB[i][3], static_cast<float> (p.plainHeight));
        const double glow = p.lakeFraction > 0.0 ? std::clamp (0.12 + 0.88 * smoothstep ((w.activityLevel - p.wakeLevel + 0.1) / 0.9), 0.0, 1.0) : 0.0;
        EXPECT_EQ (v.calderaC[i][1], static_cast<float> (glow)) << p.name;
        lakes += p.lakeFraction > 0.0;
    }
    EXPECT_GT (lakes, 0);
    EXPECT_EQ (v.calderaC[9], (Float4 {}));
    // The moons from the sky's fixed frame.
    EXPECT_FLOAT_EQ (v.moons[0][3], static_cast<float> (std::sin (moons()[0].angularRadius)));
}

TEST (QuorSceneValues, theSunInViewTurnsWithTheCamera)
{
    QuorWorld w = settledWorld();
    w.sky.sunDirection = { 0.0, 0.0, -1.0 };
    w.heading = 0.0;
    w.pitch = 0.0;
    SceneValues v;
    fillSunInView (v, w);
    EXPECT_NEAR (v.sunInView[0], 0.0, 1e-15);
    EXPECT_NEAR (v.sunInView[2], -1.0, 1e-15) << "straight ahead, down the view's −z";
    w.heading = std::acos (-1.0) / 2.0; // facing +x: the Sun at −z stands to the left
    fillSunInView (v, w);
    EXPECT_NEAR (v.sunInView[0], -1.0, 1e-15);
}
