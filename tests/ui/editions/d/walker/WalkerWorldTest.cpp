#include "editions/d/walker/WalkerWorld.h"

#include "WalkerForest.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kestruneamp::cindral;
using kestrune::testing::builtForest;

namespace
{
void expectSameMushroom (const Mushroom& a, const Mushroom& b, double shift, const std::string& where)
{
    EXPECT_NEAR (b.x, a.x + shift, 1e-6) << where;
    EXPECT_NEAR (b.z, a.z + shift, 1e-6) << where;
    EXPECT_EQ (b.size, a.size) << where;
    EXPECT_EQ (b.shape, a.shape) << where;
    EXPECT_EQ (b.hue, a.hue) << where;
    EXPECT_EQ (b.phase, a.phase) << where;
    EXPECT_EQ (b.rotation, a.rotation) << where;
    EXPECT_EQ (b.lean, a.lean) << where;
    EXPECT_EQ (b.glow, a.glow) << where;
    EXPECT_EQ (b.collisionRadius, a.collisionRadius) << where;
    EXPECT_EQ (b.capRadius, a.capRadius) << where;
}
} // namespace

TEST (WalkerWorld, aCellsMushroomIsTheSameAfterARebuildAndOneForestPeriodOnInEveryLayer)
{
    WalkerWorld rebuilt;
    rebuilt.build();
    const auto& world = builtForest();
    for (int layer = 0; layer < 3; ++layer)
    {
        const int period = mushroomLayers[static_cast<std::size_t> (layer)].period;
        int found = 0;
        for (int cell = -40; cell < 40; ++cell)
        {
            const int cellX = 7 * cell + 3, cellZ = -5 * cell + 11;
            Mushroom here, again, farOn;
            const bool present = world.mushroomAt (layer, cellX, cellZ, here);
            EXPECT_EQ (rebuilt.mushroomAt (layer, cellX, cellZ, again), present);
            EXPECT_EQ (world.mushroomAt (layer, cellX + period, cellZ + period, farOn), present);
            if (! present)
                continue;
            ++found;
            const auto where = "layer " + std::to_string (layer) + " cell " + std::to_string (cellX) + ", " + std::to_string (cellZ);
            expectSameMushroom (here, again, 0.0, where);
            expectSameMushroom (here, farOn, forestPeriod, where);
            if (cellX < 0)
            {
                EXPECT_LT (here.x, 0.0) << where;
            }
        }
        EXPECT_GT (found, 5) << "layer " << layer;
    }
}

TEST (WalkerWorld, beforeTheBuildTheDensityIsOneAndMushroomsMatchTheGeneratorsPinnedValues)
{
    // Worked out apart from this code from the hash and the layer table (grove density 1).
    const struct
    {
        int layer, cellX, cellZ;
        double x, z, size;
        int shape, hue;
        double phase, rotation, lean, glow, collision;
    } pinned[] = {
        { 0, 2, 7, 4.287747, 14.951884, 0.257612, 0, 1, 0.170932, 2.048527, -0.027021, 0.718567, 3.22392 },
        { 1, 2, 7, 19.664307, 57.01068, 3.297725, 2, 0, 6.180314, 4.171744, -0.036144, 0.858558, 3.547028 },
        { 2, 7, 7, 284.84041, 297.769399, 11.574665, 2, 1, 2.219412, 2.941003, -0.135661, 0.831447, 10.218032 },
        { 1, -1, -2, -2.934046, -11.535862, 7.187857, 0, 1, 1.250946, 0.103176, -0.139094, 1.175693, 3.867409 },
    };
    const WalkerWorld unbuilt;
    EXPECT_EQ (unbuilt.densityAt (123.0, 456.0), 1.0);
    EXPECT_EQ (unbuilt.groundAt (123.0, 456.0), 0.0);
    for (const auto& p : pinned)
    {
        Mushroom m;
        ASSERT_TRUE (unbuilt.mushroomAt (p.layer, p.cellX, p.cellZ, m)) << p.layer << " " << p.cellX;
        EXPECT_NEAR (m.x, p.x, 1e-5);
        EXPECT_NEAR (m.z, p.z, 1e-5);
        EXPECT_NEAR (m.size, p.size, 1e-5);
        EXPECT_EQ (m.shape, p.shape);
        EXPECT_EQ (m.hue, p.hue);
        EXPECT_NEAR (m.phase, p.phase, 1e-5);
        EXPECT_NEAR (m.rotation, p.rotation, 1e-5);
        EXPECT_NEAR (m.lean, p.lean, 1e-5);
        EXPECT_NEAR (m.glow, p.glow, 1e-5);
        EXPECT_NEAR (m.collisionRadius, p.collision, 1e-5);
    }
    Mushroom none;
    EXPECT_FALSE (unbuilt.mushroomAt (0, -3, -5, none));
}

TEST (WalkerWorld, theGroundMapIsFiniteBoundedPinnedAndItsLastMipIsTheWholeMean)
{
    const auto& world = builtForest();
    ASSERT_EQ (world.groundLevels.size(), 10u);
    for (std::size_t level = 0; level < 10; ++level)
        EXPECT_EQ (world.groundLevels[level].size(), static_cast<std::size_t> ((512 >> level) * (512 >> level) * 4)) << level;

    const auto& map = world.groundLevels.front();
    double sums[4] = {};
    for (std::size_t i = 0; i < map.size(); i += 4)
    {
        for (std::size_t c = 0; c < 4; ++c)
        {
            ASSERT_TRUE (std::isfinite (map[i + c]));
            sums[c] += map[i + c];
        }
        ASSERT_GE (map[i + 1], 0.0f);
        ASSERT_LE (map[i + 1], 1.0f);
        ASSERT_GE (map[i + 2], 0.0f);
        ASSERT_LE (map[i + 2], 1.0f);
        ASSERT_EQ (map[i + 3], 1.0f);
    }
    for (std::size_t c = 0; c < 4; ++c)
        EXPECT_NEAR (world.groundLevels.back()[c], sums[c] / (512.0 * 512.0), 1e-5) << c;

    // Texels (column, row) worked out apart from this code: height, density, moss.
    const struct
    {
        std::size_t column, row;
        float r, g, b;
    } pinned[] = {
        { 0, 0, -2.736259f, 0.625423f, 0.332666f },
        { 17, 300, 1.168342f, 1.0f, 0.723840f },
        { 511, 511, -2.757499f, 0.625319f, 0.329261f },
        { 256, 5, 6.796258f, 0.004851f, 0.651578f },
    };
    for (const auto& p : pinned)
    {
        const float* texel = map.data() + (p.row * 512 + p.column) * 4;
        EXPECT_NEAR (texel[0], p.r, 2e-6) << p.column << ", " << p.row;
        EXPECT_NEAR (texel[1], p.g, 2e-6) << p.column << ", " << p.row;
        EXPECT_NEAR (texel[2], p.b, 2e-6) << p.column << ", " << p.row;
    }
}

TEST (WalkerWorld, groundSamplesHitTexelCentresBlendBetweenThemAndWrapEvery1024Metres)
{
    const auto& world = builtForest();
    const auto& map = world.groundLevels.front();
    const auto height = [&] (int column, int row) { return static_cast<double> (map[static_cast<std::size_t> ((row * 512 + column) * 4)]); };
    // Texel (i, j) has its centre at (2 i + 1, 2 j + 1) metres.
    EXPECT_DOUBLE_EQ (world.groundAt (35.0, 601.0), height (17, 300));
    EXPECT_DOUBLE_EQ (world.groundAt (35.0 + 1024.0, 601.0 - 2048.0), height (17, 300));
    EXPECT_NEAR (world.groundAt (36.0, 601.0), 0.5 * (height (17, 300) + height (18, 300)), 1e-9);
    EXPECT_NEAR (world.groundAt (0.0, 1.0), 0.5 * (height (511, 0) + height (0, 0)), 1e-9);
    EXPECT_DOUBLE_EQ (world.densityAt (35.0, 601.0), 1.0);
}

TEST (WalkerWorld, theDetailMapsSlopesArePinnedAndAFlatSlopeIs128)
{
    const auto& detail = builtForest().detailMap;
    ASSERT_EQ (detail.size(), 64u * 64u * 4u);
    const struct
    {
        std::size_t row, column;
        int r, g, b;
    } pinned[] = { { 0, 0, 130, 132, 191 }, { 10, 40, 104, 106, 121 }, { 63, 7, 141, 141, 208 } };
    for (const auto& p : pinned)
    {
        const auto* texel = detail.data() + (p.row * 64 + p.column) * 4;
        EXPECT_EQ (texel[0], p.r);
        EXPECT_EQ (texel[1], p.g);
        EXPECT_EQ (texel[2], p.b);
        EXPECT_EQ (texel[3], 255);
    }
    const struct
    {
        double difference;
        int byte;
    } slopes[] = { { 0.0, 128 }, { 1.0, 255 }, { -1.0, 1 }, { -0.001, 127 }, { 0.3333, 254 }, { 0.3360, 255 } };
    for (const auto& s : slopes)
        EXPECT_EQ (detailSlopeByte (s.difference), s.byte) << s.difference;
}

TEST (WalkerWorld, capShapesRepeatEveryThreeIndices)
{
    EXPECT_EQ (&capShape (3), &capShape (0));
    EXPECT_EQ (&capShape (4), &capShape (1));
    EXPECT_EQ (capShape (1).heightFactor, 0.62);
    EXPECT_EQ (capShape (2).top.back().height, 0.155);
}

TEST (WalkerWorld, gatheringAppendsEachMushroomsEightInstanceFloatsToItsShape)
{
    const auto& world = builtForest();
    std::array<std::vector<float>, 3> byShape;
    byShape[1].assign (5, 9.0f);
    gatherMushrooms (world, 1, 250, 260, byShape);

    std::array<std::size_t, 3> seen {};
    for (int row = 0; row < 28; ++row)
        for (int column = 0; column < 28; ++column)
        {
            Mushroom m;
            if (! world.mushroomAt (1, 250 + column, 260 + row, m))
                continue;
            const auto& list = byShape[static_cast<std::size_t> (m.shape)];
            const auto at = seen[static_cast<std::size_t> (m.shape)];
            ASSERT_LE (at + 8, list.size());
            const float expected[8] = { static_cast<float> (m.x), static_cast<float> (m.z), static_cast<float> (m.size), static_cast<float> (m.rotation),
                                        static_cast<float> (m.hue), static_cast<float> (m.phase), static_cast<float> (m.glow), static_cast<float> (m.lean) };
            for (std::size_t k = 0; k < 8; ++k)
                EXPECT_EQ (list[at + k], expected[k]) << k;
            seen[static_cast<std::size_t> (m.shape)] += 8;
        }
    for (std::size_t shape = 0; shape < 3; ++shape)
        EXPECT_EQ (byShape[shape].size(), seen[shape]) << shape;
    EXPECT_GT (seen[0] + seen[1] + seen[2], 0u);
}
