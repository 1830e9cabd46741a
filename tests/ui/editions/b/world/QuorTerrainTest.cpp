#include "QuorWorldFixture.h"

#include "editions/b/world/QuorTerrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace kestruneamp::quor;
using kestruneamp::quor::testing::checksum;
using kestruneamp::quor::testing::generatedWorld;

namespace
{
constexpr double twoPi = 6.283185307179586;

std::uint32_t bitsOf (float f)
{
    std::uint32_t b;
    std::memcpy (&b, &f, sizeof b);
    return b;
}

double distanceToLoopAt (double arc, double x, double z)
{
    const Vec2 p = loopPointAtAngle (loopAngleAt (arc));
    return std::hypot (p.x - x, p.z - z);
}
} // namespace

TEST (QuorTerrain, halfRoundingIsTheGpusHalfFloatToTheBit)
{
    const float nanValue = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        double given;
        float half;
    } cases[] = {
        { 1.0, 1.0f },
        { 1.0 + 0x1p-11, 1.0f + 0x1p-10f }, // a tie goes up
        { -1.0 - 0x1p-11, -1.0f },          // toward +∞, so a negative tie goes toward zero
        { 1.0 + 0x1p-11 - 0x1p-30, 1.0f },
        { 1000.3, 1000.5f }, // quantum 2^-1 in [512, 1024)
        { 1000.2, 1000.0f },
        { 3.0e-6, 50.0f * 0x1p-24f }, // below 2^-14: steps of 2^-24
        { 0x1p-25, 0x1p-24f },
        { 0x1p-14, 0x1p-14f },
        { 70000.0, 65504.0f },
        { -1e9, -65504.0f },
        { 65519.0, 65504.0f },
        { std::numeric_limits<double>::infinity(), 65504.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (bitsOf (halfRound (c.given)), bitsOf (c.half)) << c.given;
    EXPECT_TRUE (std::isnan (halfRound (static_cast<double> (nanValue))));
}

TEST (QuorTerrain, theLoopsArcLengthWrapsAndItsLengthIsPinned)
{
    const double length = loopLength();
    EXPECT_NEAR (length, 5147.14, 0.01);
    EXPECT_EQ (loopArcTable()[0], 0.0);
    EXPECT_EQ (loopAngleAt (0.0), 0.0);
    EXPECT_EQ (loopAngleAt (length), 0.0);
    EXPECT_DOUBLE_EQ (loopAngleAt (-1.0), loopAngleAt (length - 1.0));
    EXPECT_NEAR (loopAngleAt (length - 1e-9), twoPi, 1e-9);
    EXPECT_TRUE (std::isnan (loopAngleAt (std::numeric_limits<double>::quiet_NaN())));

    double smallest = 1e9, largest = 0.0;
    for (int i = 0; i < 4096; ++i)
    {
        const double r = loopRadius (twoPi * i / 4096).r;
        smallest = std::min (smallest, r);
        largest = std::max (largest, r);
    }
    EXPECT_NEAR (smallest, 521.0, 2.0);
    EXPECT_NEAR (largest, 1018.0, 2.0);

    // The side normal points to the right of travel, into the loop.
    for (double arc : { 0.0, 1000.0, 3000.0 })
    {
        const Vec2 inside = offsetLoopPoint (arc, 10.0);
        EXPECT_NEAR (exactRoadDistance (inside.x, inside.z), 10.0, 0.05) << arc;
    }
}

TEST (QuorTerrain, theNearestLoopPointAgreesWithADenseSearch)
{
    const double length = loopLength();
    for (double arc : { 0.0, 123.4, 2500.0, length - 0.1 })
    {
        const Vec2 p = offsetLoopPoint (arc, 0.0);
        const NearestLoopPoint near = nearestLoopPoint (p.x, p.z);
        const double gap = std::min (std::abs (near.arc - arc), length - std::abs (near.arc - arc));
        EXPECT_LE (gap, 0.25) << arc;
        EXPECT_LT (near.distance, 0.2) << arc;
    }

    const struct
    {
        double x, z;
    } points[] = { { loopCentreX, loopCentreZ }, { 25400.0, 24100.0 }, { 23000.0, 25500.0 }, { 24600.0, 26400.0 } };
    for (const auto& q : points)
    {
        const NearestLoopPoint near = nearestLoopPoint (q.x, q.z);
        double best = 1e18;
        for (double a = 0.0; a < length; a += 0.05)
            best = std::min (best, distanceToLoopAt (a, q.x, q.z));
        EXPECT_NEAR (near.distance, best, 0.01) << q.x << ", " << q.z;
        EXPECT_NEAR (distanceToLoopAt (near.arc, q.x, q.z), near.distance, 1e-9);
    }

    // From the centre the nearest point is the loop's smallest radius.
    const NearestLoopPoint centre = nearestLoopPoint (loopCentreX, loopCentreZ);
    double smallest = 1e9;
    for (int i = 0; i < 65536; ++i)
        smallest = std::min (smallest, loopRadius (twoPi * i / 65536).r);
    EXPECT_NEAR (centre.distance, smallest, 0.01);
}

TEST (QuorTerrain, diamondSquareIsPinnedPerSeedAndTheFractalMapSpansZeroToOne)
{
    const Grid a = diamondSquare (7101, 0.5);
    const Grid b = diamondSquare (7101, 0.5);
    ASSERT_EQ (a.size(), 65536u);
    EXPECT_EQ (std::memcmp (a.data(), b.data(), a.size() * sizeof (float)), 0);
    EXPECT_EQ (a[0], 0.0f);
    EXPECT_NE (checksum (a), checksum (diamondSquare (7102, 0.5)));
    EXPECT_EQ (checksum (a), 5769453912012292030ull);

    for (int passes : { 1, 2 })
    {
        const Grid f = fractalMap (7202, passes, 0.54);
        const auto [lo, hi] = std::minmax_element (f.begin(), f.end());
        EXPECT_EQ (*lo, 0.0f);
        EXPECT_NEAR (*hi, 1.0f, 1e-6f);
    }
}

TEST (QuorTerrain, valueNoiseTilesOverItsPeriodAndStaysInTheUnitRange)
{
    for (double v : { 0.0, 0.3, 0.77 })
    {
        EXPECT_EQ (valueNoise (1.0, v, 4, 4, 1101), valueNoise (0.0, v, 4, 4, 1101)) << v;
        EXPECT_EQ (valueNoise (0.25, v + 1.0, 4, 4, 1101), valueNoise (0.25, v, 4, 4, 1101)) << v;
        EXPECT_EQ (valueNoise (-0.75, v, 4, 4, 1101), valueNoise (0.25, v, 4, 4, 1101)) << v;
    }
    double lo = 1.0, hi = 0.0;
    for (int i = 0; i < 2000; ++i)
    {
        const double n = valueNoise (i * 0.0137, i * 0.0071, 16, 16, 9020);
        lo = std::min (lo, n);
        hi = std::max (hi, n);
    }
    EXPECT_GE (lo, 0.0);
    EXPECT_LT (hi, 1.0);
    EXPECT_GT (hi - lo, 0.5);
}

TEST (QuorTerrain, theGroundIsTheRoadNearTheCentrelineAndTheTerrainFarFromIt)
{
    const QuorWorld& world = generatedWorld();
    for (double arc : { 40.0, 1700.0, 3900.0 })
    {
        const double theta = loopAngleAt (arc);
        const Vec2 n = loopNormalAtAngle (theta);
        const Vec2 c = loopPointAtAngle (theta);
        for (double o : { 0.0, 3.0, -5.0, 6.4 })
        {
            const double x = c.x + o * n.x, z = c.z + o * n.z;
            const RoadSample road = sampleRoadMap (world, x, z);
            const double ad = std::abs (road.distance);
            ASSERT_LE (ad, 6.5);
            const double dip = 0.1 * smoothstep ((ad - 4.0) / 1.2) * (1.0 - smoothstep ((ad - 6.0) / 3.0));
            EXPECT_NEAR (groundHeight (world, x, z), road.height - dip, 1e-9) << arc << " " << o;
        }
        for (double o : { 45.5, -60.0 })
        {
            const double x = c.x + o * n.x, z = c.z + o * n.z;
            const double ad = std::abs (sampleRoadMap (world, x, z).distance);
            ASSERT_GE (ad, 45.0);
            EXPECT_EQ (groundHeight (world, x, z), terrainHeight (world, x, z, ad)) << arc << " " << o;
        }
    }

    // Inside a patera's floor the terrain is the floor, whatever the noise says.
    for (const auto& p : world.paterae)
    {
        for (double r : { 0.0, 0.5, 0.9 })
        {
            const double x = p.x + r * p.floorRadius, z = p.z;
            const int column = static_cast<int> ((x - roadMapCornerX) / roadMapSide * mapSize);
            const int row = static_cast<int> ((z - roadMapCornerZ) / roadMapSide * mapSize);
            if (world.roadMap[static_cast<std::size_t> (row * mapSize + column) * 4 + 2] != static_cast<float> (p.index + 1))
                continue; // a texel nearer another patera's reach
            EXPECT_NEAR (terrainHeight (world, x, z, 500.0), p.plainHeight - p.depth, 1e-9) << p.name << " " << r;
        }
    }

    EXPECT_TRUE (std::isnan (groundHeight (world, std::numeric_limits<double>::quiet_NaN(), 24000.0)));
    const CalderaField outside = calderaFieldAt (world, 10000.0, 10000.0);
    EXPECT_EQ (outside.height + outside.weight + outside.push, 0.0);
}
