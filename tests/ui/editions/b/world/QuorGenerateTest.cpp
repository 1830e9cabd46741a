#include "QuorWorldFixture.h"

#include "editions/b/world/QuorWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

using namespace kestruneamp::quor;
using kestruneamp::quor::testing::checksum;
using kestruneamp::quor::testing::generatedWorld;

namespace
{
std::size_t texel (int row, int column, int size)
{
    return static_cast<std::size_t> (row * size + column) * 4;
}

bool acceptNothing (const QuorWorld&, double, double)
{
    return false;
}
} // namespace

TEST (QuorGenerate, theMoonIsTheSameOnEveryRunToTheByte)
{
    const QuorWorld& w = generatedWorld();
    const struct
    {
        const char* name;
        std::uint64_t sum, pinned;
    } maps[] = {
        { "baseMap", checksum (w.baseMap), 3476735059729257859ull },
        { "roadMap", checksum (w.roadMap), 4029731948909787732ull },
        { "detailMap", checksum (w.detailMap), 7451169056642646495ull },
        { "noiseMap", checksum (w.noiseMap), 17743396317714877767ull },
        { "cellsMap", checksum (w.cellsMap), 17938833190847452858ull },
        { "featureMap", checksum (w.featureMap), 16447093956275916038ull },
        { "roadProfile", checksum (w.roadProfile), 17823060127443398370ull },
    };
    for (const auto& m : maps)
        EXPECT_EQ (m.sum, m.pinned) << m.name;
    EXPECT_EQ (w.baseMap.size(), 256u * 256u * 4u);
    EXPECT_EQ (w.roadMap.size(), 256u * 256u * 4u);
    EXPECT_EQ (w.featureMap.size(), 1024u * 1024u * 4u);
    EXPECT_EQ (w.activityHistory.size(), 32u * 256u);
    EXPECT_EQ (w.paterae.size(), 9u);
    EXPECT_EQ (w.plumes.size(), 9u);
    EXPECT_EQ (w.fountains.size(), 6u);
    EXPECT_EQ (w.lavaFlows.size(), 20u);
    EXPECT_EQ (w.hardwareSites.size(), 6u);
    EXPECT_EQ (w.bases.size(), 4u);

    QuorWorld again = w;
    again.generate(); // already generated: nothing changes
    EXPECT_EQ (checksum (again.featureMap), checksum (w.featureMap));
    EXPECT_EQ (again.travel, w.travel);
    EXPECT_EQ (again.cameraX, w.cameraX);
}

TEST (QuorGenerate, theTilingMapsWrapAtTheirEdges)
{
    const QuorWorld& w = generatedWorld();
    // The detail map's slopes take column 255 as the left neighbour of column 0, row 255 above row 0.
    const Grid p = diamondSquare (5505, 0.62);
    const auto [lo, hi] = std::minmax_element (p.begin(), p.end());
    const double factor = static_cast<float> (1.0 / (*hi - *lo));
    const auto unit = [&] (int row, int column) { return (p[static_cast<std::size_t> (row * 256 + column)] - *lo) * factor; };
    for (int row : { 0, 100, 255 })
    {
        const double slopeX = std::clamp (508.0 * (unit (row, 1) - unit (row, 255)), -127.0, 127.0) + 128.0;
        EXPECT_EQ (w.detailMap[texel (row, 0, 256)], static_cast<int> (slopeX)) << row;
        const double slopeZ = std::clamp (508.0 * (unit (1, row) - unit (255, row)), -127.0, 127.0) + 128.0;
        EXPECT_EQ (w.detailMap[texel (0, row, 256) + 1], static_cast<int> (slopeZ)) << row;
    }

    // The road profile is periodic: entry 0 averages the entries either side of the seam.
    const int n = 2048;
    const int width = static_cast<int> (std::floor (200.0 / loopLength() * n + 0.5));
    EXPECT_EQ (width, 80);
    std::vector<double> raw (n);
    for (int k = 0; k < n; ++k)
    {
        const Vec2 q = loopPointAtAngle (6.283185307179586 * k / n);
        raw[static_cast<std::size_t> (k)] = (baseAt2400 (w, q.x, q.z, 0) - 0.5) * 0.6 * 26.0;
    }
    double sum = 0.0;
    for (int j = n - width; j < n; ++j)
        sum += raw[static_cast<std::size_t> (j)];
    for (int j = 0; j <= width; ++j)
        sum += raw[static_cast<std::size_t> (j)];
    EXPECT_NEAR (w.roadProfile[0], sum / (2 * width + 1), 1e-12);
}

TEST (QuorGenerate, thePateraeStandWhereTheTableSaysAndTheRoadMapNamesThem)
{
    const QuorWorld& w = generatedWorld();
    const double length = loopLength();
    const Patera& road = w.paterae[1];
    EXPECT_EQ (road.name, "the lava lake by the road");
    EXPECT_TRUE (road.byRoad);
    const Vec2 centre = offsetLoopPoint (0.09 * length, -62.0);
    EXPECT_EQ (road.x, centre.x);
    EXPECT_EQ (road.z, centre.z);
    EXPECT_EQ (road.outerRadius, 46.0 + 7.0 + 30.0);
    EXPECT_EQ (road.lakeRadius, 0.9 * 46.0);
    EXPECT_EQ (w.paterae[0].outerRadius, 240.0 + 16.0 + 108.0);

    const Patera& sky = w.paterae.back();
    EXPECT_TRUE (sky.skylight);
    EXPECT_EQ (sky.index, 8);
    EXPECT_EQ (sky.outerRadius, 18.0);
    EXPECT_EQ (sky.arcFraction, w.skylightArc / length);

    // Every road-map texel names the patera of smallest reach-distance below 9 m, or none.
    for (int row = 0; row < 256; row += 5)
        for (int column = 0; column < 256; column += 5)
        {
            const double x = roadMapCornerX + (column + 0.5) * 12.5, z = roadMapCornerZ + (row + 0.5) * 12.5;
            double best = 9.0;
            int expected = 0;
            for (const auto& p : w.paterae)
            {
                const double e = std::hypot (x - p.x, z - p.z) - (p.floorRadius + p.wallWidth + 175.0);
                if (e < best)
                {
                    best = e;
                    expected = p.index + 1;
                }
            }
            EXPECT_EQ (w.roadMap[texel (row, column, 256) + 2], static_cast<float> (expected)) << row << " " << column;
            EXPECT_EQ (w.roadMap[texel (row, column, 256) + 3], 0.0f);
        }
}

TEST (QuorGenerate, aSkylightWithNoAcceptedCandidateFallsBackToTheArcAt047)
{
    QuorWorld w;
    w.makeBaseMap();
    w.makePaterae();
    w.placeSkylight (&acceptNothing);
    EXPECT_EQ (w.skylightArc, 0.47 * loopLength());
    const Vec2 centre = offsetLoopPoint (0.47 * loopLength(), 38.0);
    EXPECT_EQ (w.paterae.back().x, centre.x);
    EXPECT_EQ (w.paterae.back().z, centre.z);

    // The standard test turns away candidates near a patera.
    const Patera& great = w.paterae[0];
    EXPECT_FALSE (QuorWorld::standardSkylightTest (w, great.x + 300.0, great.z));
}

TEST (QuorGenerate, flowTracesTurnFromTheRoadAndStopAtAnotherPaterasWall)
{
    const QuorWorld& w = generatedWorld();

    // Pointing straight at the road from 20 m off: the first candidate lies within 30 m of it, so
    // the trace turns away and adds no point in that step.
    const Vec2 start = offsetLoopPoint (1000.0, 40.0);
    const Vec2 n = loopNormalAtAngle (loopAngleAt (1000.0));
    FlowSource towardRoad;
    towardRoad.x = start.x;
    towardRoad.z = start.z;
    towardRoad.heading = std::atan2 (-n.z, -n.x);
    towardRoad.width = 16.0;
    towardRoad.length = 22.0; // one step
    towardRoad.seed = 3.0;
    EXPECT_EQ (traceFlow (w, towardRoad).points.size(), 1u);

    // A source on the road itself only ever turns: it never has three points.
    FlowSource onRoad = towardRoad;
    const Vec2 middle = offsetLoopPoint (2000.0, 0.0);
    onRoad.x = middle.x;
    onRoad.z = middle.z;
    onRoad.length = 900.0;
    EXPECT_EQ (traceFlow (w, onRoad).points.size(), 1u);

    // A trace that runs into another patera's wall ends there and keeps what it has.
    const Patera& great = w.paterae[0];
    FlowSource atWall;
    const double reach = great.floorRadius + great.wallWidth + 8.0 + 22.0 * 3.5;
    atWall.heading = 0.0;
    atWall.x = great.x - reach;
    atWall.z = great.z;
    atWall.width = 22.0;
    atWall.length = 900.0;
    atWall.seed = 77.0;
    const LavaFlow flow = traceFlow (w, atWall);
    ASSERT_GE (flow.points.size(), 2u);
    EXPECT_LT (flow.points.size(), 6u);
    for (const auto& pt : flow.points)
        EXPECT_GE (std::hypot (pt.x - great.x, pt.z - great.z), great.floorRadius + great.wallWidth + 8.0);
}

TEST (QuorGenerate, theFeatureMapCarriesFlowsDepositsAndAnEmptyBorder)
{
    const QuorWorld& w = generatedWorld();
    const auto cellOf = [] (double x, double z) {
        const int i = static_cast<int> ((x - featureCornerX) / featureCell);
        const int j = static_cast<int> ((z - featureCornerZ) / featureCell);
        return texel (j, i, featureSize);
    };
    for (int k = 0; k < featureSize; ++k)
        for (std::size_t at : { texel (0, k, featureSize), texel (featureSize - 1, k, featureSize), texel (k, 0, featureSize), texel (k, featureSize - 1, featureSize) })
        {
            ASSERT_EQ (w.featureMap[at], 255);
            ASSERT_EQ (w.featureMap[at + 1] + w.featureMap[at + 2] + w.featureMap[at + 3], 0);
        }

    // The dark patera (no lake) has a white frost ring and no red; the skylight no deposit at all.
    const Patera& dark = w.paterae[6];
    EXPECT_EQ (dark.lakeFraction, 0.0);
    const std::size_t ring = cellOf (dark.x + dark.floorRadius + dark.wallWidth + 24.0, dark.z);
    EXPECT_GT (w.featureMap[ring + 3], 150);
    const Patera& sky = w.paterae[8];
    EXPECT_EQ (w.featureMap[cellOf (sky.x, sky.z) + 1], 0);

    // A lake's red ring at its rim; a cell far from every flow keeps R 255 and G 0.
    const Patera& great = w.paterae[0];
    EXPECT_GT (w.featureMap[cellOf (great.x + great.floorRadius + great.wallWidth + 20.0, great.z) + 2], 150);
    int unreached = 0;
    for (std::size_t c = 0; c < w.featureMap.size(); c += 4)
        if (w.featureMap[c] == 255)
        {
            ++unreached;
            ASSERT_EQ (w.featureMap[c + 1], 0);
        }
    EXPECT_GT (unreached, 500000);

    // No flow starts from the skylight or the dark patera: every flow's first point is at a lake's
    // rim, on the roadside or among the far sources.
    for (const auto& flow : w.lavaFlows)
    {
        ASSERT_GE (flow.points.size(), 3u);
        for (const Patera* p : { &dark, &sky })
            EXPECT_GT (std::hypot (flow.points[0].x - p->x, flow.points[0].z - p->z), p->floorRadius + p->wallWidth + 1.0);
    }
}

TEST (QuorGenerate, plumesAndFountainsKeepTheirTableValues)
{
    const QuorWorld& w = generatedWorld();
    EXPECT_TRUE (w.plumes[0].hasTableArc);
    EXPECT_EQ (w.plumes[0].tableArc, 4525.0);
    EXPECT_FALSE (w.plumes[1].hasTableArc);
    EXPECT_EQ (w.plumes[0].ringRadius, 2.0 * 470.0);
    EXPECT_EQ (w.plumes[1].ringRadius, 1.5 * 380.0);
    EXPECT_NEAR (std::hypot (w.plumes[0].x - loopCentreX, w.plumes[0].z - loopCentreZ), 2300.0, 1e-9);
    for (std::size_t i = 0; i < w.plumes.size(); ++i)
        EXPECT_EQ (w.plumes[i].historyRow, static_cast<int> (i));
    for (std::size_t k = 0; k < w.fountains.size(); ++k)
        EXPECT_EQ (w.fountains[k].historyRow, static_cast<int> (9 + k));

    // The observatory deepened the lake by the road to 8 m after its fountains were placed: they
    // keep the surface of the 2.6 m lake.
    const Patera& road = w.paterae[1];
    EXPECT_EQ (road.depth, 8.0);
    EXPECT_EQ (w.fountains[0].y, road.plainHeight - 2.6 + 0.3);
}

TEST (QuorGenerate, hardwareAndBasesFindClearGroundAlongTheRoad)
{
    const QuorWorld& w = generatedWorld();
    std::set<std::string> names;
    for (const auto& site : w.hardwareSites)
    {
        names.insert (site.name);
        ASSERT_EQ (site.pieces.size(), 3u);
        for (const auto& p : site.pieces)
        {
            EXPECT_EQ (p.present, 1);
            EXPECT_EQ (p.group, -1000.0 - (site.name.back() - '1'));
        }
    }
    EXPECT_TRUE (names.count ("site 1"));

    const Base* skylightBase = nullptr;
    const Base* observatory = nullptr;
    for (const auto& b : w.bases)
    {
        if (b.name == "the lava-tube skylight base")
            skylightBase = &b;
        if (b.name == "the lava-lake observatory")
            observatory = &b;
    }
    ASSERT_NE (skylightBase, nullptr);
    const Patera& sky = w.paterae[8];
    EXPECT_EQ (skylightBase->pieces[0].x, sky.x);
    EXPECT_EQ (skylightBase->pieces[0].y, sky.plainHeight + 0.4);
    EXPECT_EQ (skylightBase->arc, w.skylightArc);
    ASSERT_NE (observatory, nullptr);
    EXPECT_EQ (observatory->radius, 30.0);
    EXPECT_EQ (observatory->reach, 75.0);
    EXPECT_EQ (observatory->pieces[0].kind, 8);

    // After generation the rover stands in its lane at arc 0 at gear 1's speed.
    EXPECT_EQ (w.travel, 0.0);
    EXPECT_EQ (w.lateralOffset, 1.9);
    EXPECT_EQ (w.speed, 4.5);
    EXPECT_EQ (w.gear, 1);
    const Vec2 lane = offsetLoopPoint (0.0, 1.9);
    EXPECT_NEAR (w.cameraX, lane.x, 1e-9);
    EXPECT_NEAR (w.cameraZ, lane.z, 1e-9);
}

namespace
{
// Pours fresh lava (flow level −24 m) over every feature cell within `radius` of a point.
void flood (QuorWorld& w, double x, double z, double radius)
{
    for (int j = 0; j < featureSize; ++j)
        for (int i = 0; i < featureSize; ++i)
        {
            const double cx = featureCornerX + (i + 0.5) * featureCell, cz = featureCornerZ + (j + 0.5) * featureCell;
            if (std::hypot (cx - x, cz - z) < radius)
                w.featureMap[texel (j, i, featureSize)] = 0;
        }
}
} // namespace

TEST (QuorGenerate, aSiteWithNoGroundLeavesAGapInTheNamesAndABaseTriesTheOtherSideFirst)
{
    QuorWorld w = generatedWorld();
    const double length = loopLength();
    const double s0 = 0.205 * length;
    for (double s = s0 - 260.0; s <= s0 + 260.0; s += 40.0)
    {
        const Vec2 p = offsetLoopPoint (s, 0.0);
        flood (w, p.x, p.z, 90.0);
    }
    w.makeHardwareSites();
    std::vector<std::string> names;
    for (const auto& site : w.hardwareSites)
        names.push_back (site.name);
    EXPECT_EQ (names, (std::vector<std::string> { "site 1", "site 3", "site 4", "site 5", "site 6" }));

    // The buried base stands on the inner side at its own arc; lava there sends it across the
    // road at the same arc before it moves along.
    QuorWorld v = generatedWorld();
    const double arc = 0.15 * length;
    const Vec2 own = offsetLoopPoint (arc, -38.0);
    flood (v, own.x, own.z, 10.0);
    v.makeBases();
    ASSERT_FALSE (v.bases.empty());
    EXPECT_EQ (v.bases[0].name, "the buried base");
    EXPECT_NEAR (v.bases[0].arc, arc, 1e-9);
    EXPECT_GT (exactRoadDistance (v.bases[0].pieces[0].x, v.bases[0].pieces[0].z), 30.0);
}
