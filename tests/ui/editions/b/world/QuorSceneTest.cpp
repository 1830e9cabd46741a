#include "QuorWorldFixture.h"

#include "editions/b/world/QuorHash.h"
#include "editions/b/world/QuorScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

using namespace kestruneamp::quor;
using kestruneamp::quor::testing::generatedWorld;
using kestruneamp::quor::testing::settledWorld;

namespace
{
void standAt (QuorWorld& w, double x, double z, double lookX, double lookZ)
{
    w.cameraX = x;
    w.cameraZ = z;
    w.heading = std::atan2 (lookX - x, -(lookZ - z));
    w.eyeHeight = groundHeight (w, x, z) + 2.6;
}

using PieceKey = std::tuple<int, double, double, double>;

// The pieces the scene placed itself (not the generation's) whose cell column lies in a range.
std::set<PieceKey> placedPieces (const QuorWorld& w, std::int64_t fromColumn, std::int64_t toColumn)
{
    std::set<PieceKey> pieces;
    for (const auto& list : w.hardwareByKind)
        for (const auto& p : list)
            if (p.present == 0 && p.group >= fromColumn && p.group <= toColumn)
                pieces.insert ({ p.kind, p.x, p.z, p.y });
    return pieces;
}

std::size_t hardwareTotal (const QuorWorld& w)
{
    std::size_t n = 0;
    for (const auto& list : w.hardwareByKind)
        n += list.size();
    return n;
}
} // namespace

TEST (QuorSceneInstances, aStillCameraKeepsItsCellAndACellBorderRebuildsTheSamePieces)
{
    QuorWorld w = settledWorld();
    SceneFrame frame;
    buildSceneFrame (frame, w);
    const CellKey key = hardwareCellOf (w.cameraX, w.cameraZ);
    ASSERT_EQ (w.hardwareCellKey, key);
    EXPECT_EQ (w.hardwareMemo.size(), 1600u);
    const std::size_t rocksRemembered = w.rockMemo.size();
    EXPECT_GT (rocksRemembered, 100u);
    const auto before = w.hardwareByKind;
    EXPECT_GT (hardwareTotal (w), 0u);

    buildSceneFrame (frame, w);
    EXPECT_EQ (w.hardwareCellKey, key);
    EXPECT_EQ (w.hardwareMemo.size(), 1600u);
    EXPECT_EQ (w.rockMemo.size(), rocksRemembered);
    for (std::size_t kind = 0; kind < before.size(); ++kind)
        EXPECT_EQ (w.hardwareByKind[kind].size(), before[kind].size());

    // 70 m east: one new column of cells comes into range, one leaves.
    const auto kept = placedPieces (w, key.column - 19, key.column + 19);
    w.cameraX += 70.0;
    buildSceneFrame (frame, w);
    ASSERT_EQ (w.hardwareCellKey, (CellKey { key.column + 1, key.row }));
    EXPECT_EQ (w.hardwareMemo.size(), 1640u);
    EXPECT_EQ (placedPieces (w, key.column - 19, key.column + 19), kept);
    EXPECT_TRUE (placedPieces (w, key.column - 20, key.column - 20).empty());

    // A camera gone astray gives an empty frame and leaves the scene's state alone.
    w.cameraZ = std::nan ("");
    buildSceneFrame (frame, w);
    EXPECT_TRUE (frame.smallRocks.empty());
    EXPECT_EQ (frame.hardware[0].cast, 0);
    EXPECT_EQ (frame.values.origin, (Double2 {}));
    EXPECT_EQ (w.hardwareCellKey, (CellKey { key.column + 1, key.row }));
}

TEST (QuorSceneInstances, aCellDecisionFollowsItsRules)
{
    QuorWorld w = generatedWorld();
    QuorWorld without = w;
    without.paterae.clear();
    // Every cell of a 160 × 160 window about the loop, with and without the paterae.
    int nearPatera = 0, pieces = 0;
    for (std::int64_t r = 270; r < 430; ++r)
        for (std::int64_t c = 270; c < 430; ++c)
        {
            const double k = cellHash (double (c), double (r), 605);
            const int plainKind = k < 0.27 ? 0 : k < 0.5 ? 1
                                             : k < 0.72  ? 2
                                             : k < 0.9   ? 3
                                                         : 4;
            const auto d = decideHardwareCell (w, c, r);
            const auto bare = decideHardwareCell (without, c, r);
            if (bare)
            {
                ++pieces;
                EXPECT_EQ (bare->kind, plainKind) << "no patera, no piece near one";
                EXPECT_EQ (bare->present, 0);
                EXPECT_EQ (bare->group, double (c));
                EXPECT_EQ (bare->part, double (r));
                EXPECT_GE (std::abs (sampleRoadMap (w, bare->x, bare->z).distance), 17.0);
                EXPECT_GE (bare->x, (c + 0.2) * 70.0);
                EXPECT_LE (bare->x, (c + 0.8) * 70.0);
            }
            if (d && d->kind != plainKind)
            {
                ++nearPatera;
                EXPECT_EQ (d->kind, 4);
                EXPECT_LT (k, 0.6);
            }
        }
    EXPECT_GT (pieces, 50);
    EXPECT_GT (nearPatera, 0) << "the window holds pieces that stations replace near a patera";
}

TEST (QuorSceneInstances, aKindShowsAtMost256AndCastsOnlyWhileThereIsRoom)
{
    QuorWorld w = settledWorld();
    standAt (w, loopCentreX, loopCentreZ, loopCentreX, loopCentreZ - 100.0); // looking north (−z)
    struct Case
    {
        int visible, casters, shown, cast;
    };
    for (const Case c : { Case { 10, 5, 10, 15 }, Case { 300, 5, 256, 256 }, Case { 250, 20, 250, 256 } })
    {
        SCOPED_TRACE (c.visible);
        for (auto& list : w.hardwareByKind)
            list.clear();
        w.hardwareCellKey = hardwareCellOf (w.cameraX, w.cameraZ); // no placement this frame
        auto& masts = w.hardwareByKind[0];
        // Casters first in the list: behind the camera, inside the shadow box 110 m ahead.
        for (int i = 0; i < c.casters; ++i)
        {
            HardwarePlacement p;
            p.x = w.cameraX + 100.0;
            p.z = w.cameraZ + 40.0 + i;
            masts.push_back (p);
        }
        for (int i = 0; i < c.visible; ++i)
        {
            HardwarePlacement p;
            p.x = w.cameraX + (i % 20) - 10.0;
            p.z = w.cameraZ - 100.0 - i;
            p.seed = i;
            masts.push_back (p);
        }
        SceneFrame frame;
        buildSceneFrame (frame, w);
        EXPECT_EQ (frame.hardware[0].shown, c.shown);
        EXPECT_EQ (frame.hardware[0].cast, c.cast);
        ASSERT_EQ (frame.hardware[0].instances.size(), std::size_t (c.cast) * 8);
        EXPECT_EQ (frame.hardware[0].instances[7], 0.0f) << "the first visible piece in list order";
        EXPECT_EQ (frame.hardware[0].instances[std::size_t (c.shown - 1) * 8 + 7], float (c.shown - 1));
        EXPECT_EQ (frame.hardware[1].cast, 0);
    }
}

TEST (QuorSceneInstances, sleepingPlumesGiveNoHullAndNoVent)
{
    QuorWorld w = settledWorld();
    const Plume& plume = w.plumes[6];
    standAt (w, plume.x, plume.z + 300.0, plume.x, plume.z);
    SceneFrame frame;
    buildSceneFrame (frame, w);
    const bool awake = ! frame.hulls.empty() && ! frame.vents.empty();
    ASSERT_TRUE (awake) << "the settled world's plumes idle above their wake";

    for (std::size_t i = 0; i < w.activityHistory.size(); ++i)
        w.activityHistory[i] = static_cast<std::uint8_t> (i % 2);
    buildSceneFrame (frame, w);
    EXPECT_TRUE (frame.hulls.empty());
    EXPECT_EQ (frame.hullsAroundCamera, 0);
    EXPECT_TRUE (frame.vents.empty());
    EXPECT_TRUE (frame.fountains.empty());
}

TEST (QuorSceneInstances, hullsAroundTheCameraComeFirstThenFarToNear)
{
    QuorWorld w = settledWorld();
    // 30 copies of an awake plume with a narrow ring strung out ahead, the first one over the camera.
    Plume model = w.plumes[2];
    ASSERT_TRUE (historyRowAwake (w, model.historyRow));
    model.ringRadius = 50.0;
    w.plumes.clear();
    for (int i = 0; i < 30; ++i)
    {
        Plume p = model;
        p.x = loopCentreX;
        p.z = loopCentreZ - 100.0 * i;
        p.seed = i;
        w.plumes.push_back (p);
    }
    standAt (w, loopCentreX + 1.0, loopCentreZ + 1.0, loopCentreX, loopCentreZ - 100.0);
    w.eyeHeight = model.ventHeight + 5.0;
    SceneFrame frame;
    buildSceneFrame (frame, w);
    ASSERT_EQ (frame.hulls.size(), 24u);
    EXPECT_EQ (frame.hullsAroundCamera, 1);
    EXPECT_EQ (frame.hulls[0][7], static_cast<float> (0.0)) << "the enclosing hull (seed 0) first";
    for (std::size_t i = 2; i < frame.hulls.size(); ++i)
        EXPECT_GT (frame.hulls[i][2], frame.hulls[i - 1][2]) << "then far before near: hull " << i;
    EXPECT_EQ (frame.hulls[1][2], static_cast<float> (loopCentreZ - 100.0 * 29 - frame.values.origin[1]));
    // Flight time 2 √(2 H / g) on the moon.
    EXPECT_FLOAT_EQ (frame.hulls[0][9], static_cast<float> (2.0 * std::sqrt (2.0 * model.height / 1.796)));
    EXPECT_EQ (frame.vents.size(), 24u) << "vents are capped at 24, in world order";
    EXPECT_EQ (frame.vents[0][2], static_cast<float> (loopCentreZ - frame.values.origin[1]));
}

TEST (QuorSceneInstances, burstsLiveAsEmittersFromZeroTo7Point5Seconds)
{
    QuorWorld w = settledWorld();
    w.bursts.clear();
    for (const double age : { -0.1, 0.0, 7.5, 7.6 })
        w.bursts.push (Burst { w.cameraX + 10.0, 3.0, w.cameraZ, age, 0.6, age == 0.0 ? 0.0 : 25.0, 13 });
    SceneFrame frame;
    buildSceneFrame (frame, w);
    ASSERT_EQ (frame.bursts.size(), 2u);
    const EmitterInstance& first = frame.bursts[0];
    EXPECT_EQ (first[3], 2.0f);
    EXPECT_EQ (first[9], 0.0f);
    EXPECT_EQ (first[5], 10.0f) << "a burst without a size spreads 10 m";
    EXPECT_FLOAT_EQ (first[6], static_cast<float> (0.0517 * 13));
    EXPECT_EQ (first[10], 0.6f);
    EXPECT_EQ (frame.bursts[1][9], 7.5f);
    EXPECT_EQ (frame.bursts[1][5], 25.0f);
}

TEST (QuorSceneInstances, rocksFileBySizeUpTo700AList)
{
    SceneFrame frame;
    RockPlacement rock;
    rock.scaleX = 0.45;
    fileRock (frame, rock);
    EXPECT_EQ (frame.bigRocks.size(), 8u);
    rock.scaleX = std::nextafter (0.45, 0.0);
    for (int i = 0; i < 701; ++i)
    {
        rock.tint = i;
        fileRock (frame, rock);
    }
    ASSERT_EQ (frame.smallRocks.size(), 700u * 8);
    EXPECT_EQ (frame.smallRocks.back(), 699.0f);
    EXPECT_EQ (frame.bigRocks.size(), 8u);
}

TEST (QuorSceneInstances, rocksLieOffTheRoadAndOnTheGround)
{
    QuorWorld w = settledWorld();
    SceneFrame frame;
    buildSceneFrame (frame, w);
    ASSERT_GT (frame.smallRocks.size(), 0u);
    for (const auto* list : { &frame.smallRocks, &frame.bigRocks })
        for (std::size_t i = 0; i < list->size(); i += 8)
        {
            const double x = (*list)[i] + frame.values.origin[0], z = (*list)[i + 2] + frame.values.origin[1];
            const double sx = (*list)[i + 4], sy = (*list)[i + 5];
            EXPECT_EQ (list == &frame.bigRocks, sx >= 0.45);
            EXPECT_GE (std::abs (sampleRoadMap (w, x, z).distance), 4.5);
            EXPECT_NEAR ((*list)[i + 1], groundHeight (w, x, z) - 0.12 * sy, 1e-3);
            EXPECT_LT (std::hypot (x - w.cameraX, z - w.cameraZ), 89.0 + 4.5);
        }
}

// A memo emptied whenever it passes a small limit gives the frames of one that never empties,
// along a drive of 6 km.
TEST (QuorSceneInstances, emptyingTheMemosMidDriveChangesNoFrame)
{
    QuorWorld unbounded = settledWorld();
    QuorWorld bounded = unbounded;
    bounded.hardwareMemo = CellMemo<HardwarePlacement> (1700, 16);
    bounded.rockMemo = CellMemo<RockPlacement> (400, 16);
    SceneFrame a, b;
    std::size_t smallestRocks = 1000000;
    for (int i = 0; i < 300; ++i)
    {
        for (QuorWorld* w : { &unbounded, &bounded })
        {
            w->travel = wrapArc (20.0 * i);
            w->placeRover();
        }
        buildSceneFrame (a, unbounded);
        buildSceneFrame (b, bounded);
        smallestRocks = std::min (smallestRocks, bounded.rockMemo.size());
        ASSERT_EQ (a.smallRocks, b.smallRocks) << "frame " << i;
        ASSERT_EQ (a.bigRocks, b.bigRocks) << "frame " << i;
        for (std::size_t kind = 0; kind < a.hardware.size(); ++kind)
        {
            ASSERT_EQ (a.hardware[kind].instances, b.hardware[kind].instances) << "frame " << i << " kind " << kind;
            ASSERT_EQ (a.hardware[kind].shown, b.hardware[kind].shown);
        }
    }
    EXPECT_LE (bounded.hardwareMemo.size(), 1701u);
    EXPECT_GT (unbounded.hardwareMemo.size(), 1701u) << "the drive crossed enough cells to empty the bounded memo";
    EXPECT_LT (smallestRocks, 400u);
}
