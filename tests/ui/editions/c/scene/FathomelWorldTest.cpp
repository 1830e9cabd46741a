#include "editions/c/scene/FathomelWorld.h"

#include "SeaFloor.h"
#include "windscreen/SceneHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace kestruneamp::fathomel;
using kestrune::testing::fingerprint;
using kestrune::testing::generatedSeaFloor;
using kestrune::testing::jellyNumbers;

TEST (FathomelWorld, theFloorIsFlatBeforeGenerationAndSeamlessAcrossTheWorldsWrapAfter)
{
    const FathomelWorld unmade;
    for (const double x : { 0.0, 123.4, 30239.9, -50.0 })
        EXPECT_EQ (unmade.heightAt (x, 2.0 * x + 7.0), 0.0) << x;

    const auto& world = generatedSeaFloor();
    double lowest = 1e9, highest = -1e9;
    for (int i = 0; i < 200; ++i)
    {
        const double x = 151.3 * i + 0.37, z = 97.1 * i + 11.9;
        const double h = world.heightAt (x, z);
        EXPECT_NEAR (world.heightAt (x + worldPeriod, z), h, 1e-9) << x << ", " << z;
        EXPECT_NEAR (world.heightAt (x, z + worldPeriod), h, 1e-9) << x << ", " << z;
        lowest = std::min (lowest, h);
        highest = std::max (highest, h);
    }
    // Different 420 m tiles give different floors: dunes of metres, not one repeated tile.
    EXPECT_GT (highest - lowest, 3.0);
    EXPECT_NE (world.heightAt (10.0, 10.0), world.heightAt (430.0, 10.0));
}

TEST (FathomelWorld, generationIsByteForByteTheSameEveryTimeAndItsTexturesArePinned)
{
    FathomelWorld again;
    again.generate();
    const auto& world = generatedSeaFloor();
    EXPECT_EQ (again.heightMap, world.heightMap);
    EXPECT_EQ (again.detailMap, world.detailMap);
    EXPECT_EQ (again.causticMap, world.causticMap);
    EXPECT_EQ (jellyNumbers (again), jellyNumbers (world));
    again.generate(); // a second call changes nothing
    EXPECT_EQ (jellyNumbers (again), jellyNumbers (world));

    // Fingerprints of this generator's output on x86-64: a change shows as a different sea floor.
    EXPECT_EQ (fingerprint (world.heightMap), 4715936098071891582u);
    EXPECT_EQ (fingerprint (world.detailMap), 6133391750330722010u);
    EXPECT_EQ (fingerprint (world.causticMap), 2353200075084940337u);
    EXPECT_NEAR (world.causticGain, 69.076931497446594, 1e-9);
}

TEST (FathomelWorld, everyNormalisedMapRunsExactlyFromZeroToOne)
{
    const auto& world = generatedSeaFloor();
    ASSERT_EQ (world.heightMap.size(), static_cast<std::size_t> (mapTexels) * 4);
    for (std::size_t ch = 0; ch < 4; ++ch)
    {
        float low = 2.0f, high = -2.0f;
        for (std::size_t i = ch; i < world.heightMap.size(); i += 4)
        {
            low = std::min (low, world.heightMap[i]);
            high = std::max (high, world.heightMap[i]);
        }
        EXPECT_EQ (low, 0.0f) << "height channel " << ch;
        EXPECT_EQ (high, 1.0f) << "height channel " << ch;
    }
    // The byte maps of normalised maps: 255 only at exactly 1, so their tops are exact too.
    const auto byteRange = [] (const std::vector<std::uint8_t>& map, std::size_t ch) {
        std::uint8_t low = 255, high = 0;
        for (std::size_t i = ch; i < map.size(); i += 4)
        {
            low = std::min (low, map[i]);
            high = std::max (high, map[i]);
        }
        return std::pair<int, int> { low, high };
    };
    using Range = std::pair<int, int>;
    EXPECT_EQ (byteRange (world.detailMap, 2), Range (0, 255)) << "ripples";
    EXPECT_EQ (byteRange (world.causticMap, 2), Range (0, 255)) << "caustic blue";
    EXPECT_EQ (byteRange (world.causticMap, 3), Range (0, 255)) << "caustic alpha";
    EXPECT_EQ (byteRange (world.detailMap, 3), Range (255, 255));
}

TEST (FathomelWorld, rippleSlopesAre128WhereFlatAndNeverZero)
{
    const struct
    {
        float next, previous;
        int byte;
    } cases[] = {
        { 0.5f, 0.5f, 128 },   // flat
        { 0.0f, 1.0f, 1 },     // the steepest fall stops at 1
        { 1.0f, 0.0f, 255 },   // the steepest rise
        { 0.6f, 0.5f, 166 },   // 0.1 x 381 = 38.1 (in single precision just above) above 128
        { 0.5f, 0.6f, 89 },    // floored: 128 - 38.1 -> 89
        { 0.0f, 0.333f, 1 },   // -126.9 + 128 = 1.1 -> 1
        { 0.334f, 0.0f, 255 }, // above 127 -> 255
    };
    for (const auto& c : cases)
        EXPECT_EQ (rippleSlopeByte (c.next, c.previous), c.byte) << c.next << " after " << c.previous;

    const auto& detail = generatedSeaFloor().detailMap;
    for (std::size_t i = 0; i < detail.size(); i += 4)
    {
        ASSERT_NE (detail[i], 0) << "texel " << i / 4;
        ASSERT_NE (detail[i + 1], 0) << "texel " << i / 4;
    }
}

TEST (FathomelWorld, makes120JelliesInIndexOrderAndTheBigOnesAreNeverCurious)
{
    const auto& jellies = generatedSeaFloor().jellies;
    ASSERT_EQ (jellies.size(), 120u);
    int big = 0, curious = 0;
    for (int i = 0; i < 120; ++i)
    {
        const auto& j = jellies[static_cast<std::size_t> (i)];
        EXPECT_EQ (j.index, i);
        EXPECT_NEAR (std::hypot (j.axis[0], j.axis[1], j.axis[2]), 1.0, 1e-12);
        EXPECT_GT (j.axis[1], 0.87); // leaning at most 0.4 each way
        EXPECT_TRUE (j.tileX >= 0.0 && j.tileX < 120.0 && j.tileZ >= 0.0 && j.tileZ < 120.0);
        if (j.big)
        {
            ++big;
            EXPECT_EQ (j.curious, 0.0) << i;
        }
        curious += j.curious > 0.0 ? 1 : 0;
    }
    EXPECT_GT (big, 0);
    EXPECT_GT (curious, 30);
}

TEST (FathomelWorld, heightBoundsCoverTheSixteenTexelsAroundASpotAndWrapAtTheEdge)
{
    const auto& world = generatedSeaFloor();
    const auto texelBounds = [&world] (std::initializer_list<int> columns, std::initializer_list<int> rows) {
        HeightBounds b { 1e30, 1e30, 1e30, 1e30, -1e30, -1e30, -1e30, -1e30 };
        for (const int r : rows)
            for (const int c : columns)
                for (std::size_t ch = 0; ch < 4; ++ch)
                {
                    const double v = world.heightMap[static_cast<std::size_t> (r * mapSide + c) * 4 + ch];
                    b[ch] = std::min (b[ch], v);
                    b[ch + 4] = std::max (b[ch + 4], v);
                }
        return b;
    };
    // u = 0 sits between the last column and the first: columns 254, 255, 0 and 1.
    EXPECT_EQ (world.heightBounds (0.0, 0.5), texelBounds ({ 254, 255, 0, 1 }, { 126, 127, 128, 129 }));
    EXPECT_EQ (world.heightBounds (1.0, 1.5), texelBounds ({ 254, 255, 0, 1 }, { 126, 127, 128, 129 }));
    EXPECT_EQ (world.heightBounds (10.5 / 256.0, 200.9 / 256.0), texelBounds ({ 9, 10, 11, 12 }, { 199, 200, 201, 202 }));
}

TEST (FathomelWorld, noiseMeetsItsLatticeHashesAndTiles)
{
    // One octave at a lattice corner is that corner's hash.
    EXPECT_DOUBLE_EQ (tileNoise (4, 1, 77, 0.25, 0.5, 0.5), kestruneamp::tallowby::hcell (1, 2, 77));
    for (const double x : { 0.1, 0.45, 0.97 })
    {
        const double v = tileNoise (3, 3, 202, x, 0.3, 0.55);
        EXPECT_NEAR (tileNoise (3, 3, 202, x + 1.0, 0.3, 0.55), v, 1e-12);
        EXPECT_NEAR (tileNoise (3, 3, 202, x, 1.3, 0.55), v, 1e-12);
        EXPECT_TRUE (v >= 0.0 && v < 1.0);
    }
    std::vector<float> edges;
    cellEdges (9, 707, edges);
    ASSERT_EQ (edges.size(), static_cast<std::size_t> (mapTexels));
    const auto [low, high] = std::minmax_element (edges.begin(), edges.end());
    EXPECT_EQ (*low, 0.0f);   // inside the cells
    EXPECT_GT (*high, 0.99f); // along their borders
    EXPECT_LE (*high, 1.0f);
}
