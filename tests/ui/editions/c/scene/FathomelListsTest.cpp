#include "editions/c/scene/FathomelGl.h"

#include "SeaFloor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestruneamp::fathomel;
using kestrune::testing::generatedSeaFloor;

namespace
{
// The renderer's CPU side over the generated sea floor, the camera settled 1.7 m above it and
// looking down 11 degrees into a 320 x 180 view.
struct Scene
{
    FathomelWorld world = generatedSeaFloor();
    FathomelGl gl { world };

    explicit Scene (double heading = 0.0)
    {
        world.x = 1200.37;
        world.z = 800.41;
        world.heading = world.laggedHeading = heading;
        world.pitch = -11.0 * degree;
        world.altitude = world.heightAt (world.x, world.z) + 1.7;
        gl.measureFloor();
        gl.frameView (320, 180);
    }

    void listAll()
    {
        for (int kind = 0; kind < placedKindCount; ++kind)
            gl.listCells (kind);
    }

    bool listed (int kind, std::int32_t i, std::int32_t j) const
    {
        const auto range = gl.kindRanges[static_cast<std::size_t> (kind)];
        for (int c = range.first; c < range.first + range.count; ++c)
            if (gl.cellList[static_cast<std::size_t> (c)].i == i && gl.cellList[static_cast<std::size_t> (c)].j == j)
                return true;
        return false;
    }

    bool inView (const std::array<double, 3>& p) const
    {
        for (int i = 0; i < gl.planeCount; ++i)
        {
            const auto& q = gl.planes[static_cast<std::size_t> (i)];
            if (q.a * p[0] + q.b * p[1] + q.c * p[2] + q.d < 0.0)
                return false;
        }
        return true;
    }

    // A jelly by its index (moveJellies reorders the list).
    const FathomelWorld::Jelly& jelly (int index) const
    {
        for (const auto& j : world.jellies)
            if (j.index == index)
                return j;
        throw std::logic_error ("no such jelly");
    }
};

std::vector<std::pair<int, int>> cellsOf (const FathomelGl& gl)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& c : gl.cellList)
        out.emplace_back (c.i, c.j);
    return out;
}

double lengthOf (const std::array<double, 7>& r)
{
    return std::sqrt (r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
}
} // namespace

TEST (FathomelLists, theViewSeesWhatIsAheadAndNothingBehindOrBelowTheCoveredBand)
{
    Scene s;
    const double cy = s.world.altitude;
    // Heading 0 looks along -z; points relative to the camera's whole-metre cell.
    const double fx = s.world.x - std::floor (s.world.x), fz = s.world.z - std::floor (s.world.z);
    EXPECT_TRUE (s.inView ({ fx, cy - 2.0, fz - 20.0 }));
    EXPECT_FALSE (s.inView ({ fx, cy - 2.0, fz + 20.0 }));
    EXPECT_FALSE (s.inView ({ fx, cy, fz - 700.0 }));
    EXPECT_EQ (s.gl.planeCount, 6);
    const std::array<double, 3> low { fx, cy - 4.0, fz - 8.0 }; // low in the view
    EXPECT_TRUE (s.inView (low));
    s.gl.frameView (320, 180, -0.5);
    EXPECT_EQ (s.gl.planeCount, 7);
    EXPECT_FALSE (s.inView (low));
    EXPECT_TRUE (s.inView ({ fx, cy, fz - 50.0 }));
}

TEST (FathomelLists, aStillCameraEvaluatesNoCellAgainAndAOneRowMoveEvaluatesOnlyTheNewRow)
{
    Scene s;
    s.listAll();
    EXPECT_EQ (s.gl.evaluations, static_cast<std::uint64_t> (cellCapacity));
    const auto cells = cellsOf (s.gl);
    EXPECT_GT (cells.size(), 200u);
    s.listAll();
    EXPECT_EQ (s.gl.evaluations, static_cast<std::uint64_t> (cellCapacity));
    EXPECT_EQ (cellsOf (s.gl), cells);
    for (int kind = 0; kind < placedKindCount; ++kind)
        EXPECT_GT (s.gl.kindRanges[static_cast<std::size_t> (kind)].count, 0) << "kind " << kind;

    for (int kind = 0; kind < placedKindCount; ++kind)
    {
        const auto& k = placedKinds[static_cast<std::size_t> (kind)];
        const auto& window = s.gl.cellWindows[static_cast<std::size_t> (kind)];
        const int i0 = window.i0, j0 = window.j0;
        const auto before = s.gl.evaluations;
        const double z = s.world.z;
        s.world.z = z + k.cell;
        s.gl.listCells (kind);
        ASSERT_EQ (window.j0, j0 + 1) << "kind " << kind;
        ASSERT_EQ (window.i0, i0);
        EXPECT_EQ (s.gl.evaluations - before, static_cast<std::uint64_t> (k.window)) << "kind " << kind;
        s.world.z = z;
        s.gl.listCells (kind);
    }
}

TEST (FathomelLists, anObjectIsListedInViewUnlessItsKindHasThinnedItOutOrItIsFloraBeyond70Metres)
{
    const struct
    {
        int kind;
        double ahead, aside;
        bool thin;
        double lowerBlend;
        bool listed;
    } cases[] = {
        { 3, 69.5, 0.0, false, 0.0, true }, { 3, 70.5, 0.0, false, 0.0, false }, // fans
        { 4, 70.5, 3.0, false, 0.0, false },
        { 7, 40.0, 0.0, true, 0.0, true }, // bushes; a thin polyp still near
        { 2, 300.0, 0.0, false, 0.0, true },
        { 2, 300.0, 0.0, true, 0.0, false }, // worms: thin ones go beyond 290 m
        { 2, 50.0, 0.0, true, 1.0, false },
        { 2, 39.0, 0.0, true, 1.0, true }, // and beyond 40 m at the lower rung
        { 0, 300.0, 0.0, false, 1.0, true },
        { 0, -30.0, 0.0, false, 0.0, false },  // rocks are never thin; behind: culled
        { 1, 20.0, 200.0, false, 0.0, false }, // far to the side: culled
    };
    for (const auto& c : cases)
    {
        Scene s;
        s.gl.lowerBlend = c.lowerBlend;
        s.gl.listCells (c.kind);
        auto& window = s.gl.cellWindows[static_cast<std::size_t> (c.kind)];
        ASSERT_FALSE (window.occupied.empty()) << "kind " << c.kind;
        // Heading 0: ahead is -z, aside +x.
        auto& o = window.occupied.front();
        o.i = 900001;
        o.j = -7;
        o.x = s.world.x + c.aside;
        o.z = s.world.z - c.ahead;
        const double floor = s.world.heightAt (o.x, o.z);
        o.floorMinimum = floor - 0.3;
        o.floorMaximum = floor + 0.3;
        o.thin = c.thin ? 1 : 0;
        s.gl.listCells (c.kind);
        EXPECT_EQ (s.listed (c.kind, 900001, -7), c.listed) << "kind " << c.kind << " at " << c.ahead << " m";
    }
}

TEST (FathomelLists, drawRangesMergeOnlyWithinTheGap)
{
    const struct
    {
        int first, count, gap;
        std::vector<int> firsts, counts;
    } steps[] = {
        { 100, 48, 144, { 100 }, { 48 } },
        { 292, 48, 144, { 100 }, { 240 } },          // 144 between: merged
        { 485, 10, 144, { 100, 485 }, { 240, 10 } }, // 145 between: a range of its own
        { 495, 12, 0, { 100, 485 }, { 240, 22 } },   // adjoining
        { 508, 12, 0, { 100, 485, 508 }, { 240, 22, 12 } },
    };
    std::vector<int> firsts, counts;
    for (const auto& s : steps)
    {
        FathomelGl::addDrawRange (firsts, counts, s.first, s.count, s.gap);
        EXPECT_EQ (firsts, s.firsts) << s.first;
        EXPECT_EQ (counts, s.counts) << s.first;
    }
}

TEST (FathomelLists, theFloorIsDrawnFineNearAndCoarseFarEachPatchOnce)
{
    Scene s;
    s.gl.planeCount = 0; // everything in view
    auto frame = s.gl.buildFloorLists();
    EXPECT_EQ (s.gl.fineFirsts, std::vector<int> { 0 });
    EXPECT_EQ (s.gl.fineCounts, std::vector<int> { 153600 });
    EXPECT_TRUE (s.gl.coarseFirsts.empty());
    EXPECT_EQ (frame.morph, (std::array<double, 2> { 999999.0, 1000000.0 }));
    // The 240 m square lies 42 m ahead (heading 0: along -z), snapped to 1.5 m.
    EXPECT_NEAR (frame.levelOrigin[0] + 120.0, s.world.x - std::floor (s.world.x), 1.5);
    EXPECT_NEAR (frame.levelOrigin[1] + 120.0, s.world.z - 42.0 - std::floor (s.world.z), 1.5);

    s.gl.lowerBlend = 1.0;
    frame = s.gl.buildFloorLists();
    EXPECT_EQ (frame.morph, (std::array<double, 2> { 30.0, 45.0 }));
    long fine = 0, coarse = 0;
    for (const auto c : s.gl.fineCounts)
        fine += c;
    for (const auto c : s.gl.coarseCounts)
        coarse += c;
    EXPECT_GT (fine, 0);
    EXPECT_GT (coarse, 0);
    EXPECT_EQ (fine / 24 + coarse / 6, 80 * 80); // every 3 m block once, fine near, coarse far
    EXPECT_EQ (fine % 24, 0);

    // In the view: only part of the floor, in rising ranges.
    Scene view;
    view.gl.buildFloorLists();
    long shown = 0;
    for (std::size_t r = 0; r < view.gl.fineFirsts.size(); ++r)
    {
        shown += view.gl.fineCounts[r];
        if (r > 0)
        {
            EXPECT_GT (view.gl.fineFirsts[r], view.gl.fineFirsts[r - 1] + view.gl.fineCounts[r - 1] + 144);
        }
    }
    EXPECT_GT (shown, 0);
    EXPECT_LT (shown, 153600);
}

TEST (FathomelLists, theFloorBoundsHoldEveryHeightWithACentimetreToSpare)
{
    Scene s;
    EXPECT_LT (s.gl.floorMinimum, s.gl.floorMaximum);
    for (int i = 0; i < 4000; ++i)
    {
        const double h = s.world.heightAt (7.31 * i, 19.7 * i + 3.0);
        ASSERT_GE (h, s.gl.floorMinimum + 0.01 - 1e-9);
        ASSERT_LE (h, s.gl.floorMaximum - 0.01 + 1e-9);
    }
    FathomelWorld unmade;
    FathomelGl empty { unmade };
    empty.measureFloor();
    EXPECT_EQ (empty.floorMinimum, 0.0);
    EXPECT_EQ (empty.floorMaximum, 0.0);
}

TEST (FathomelLists, jelliesKeepOutOfTheCraftsWayAndDrawFarthestFirst)
{
    Scene s;
    s.world.lastStep = 0.0;
    s.world.clock = 0.0;
    int big = -1, small = -1;
    for (const auto& j : s.world.jellies)
    {
        if (j.big && big < 0)
            big = j.index;
        if (! j.big && small < 0)
            small = j.index;
    }
    ASSERT_GE (big, 0);
    for (const int index : { big, small })
    {
        const auto& j = s.jelly (index);
        // The camera 0.3 m beside the jelly's drifting place, at its height.
        s.world.x = 1.5 * std::sin (0.01 * j.phase + j.tileX) + j.tileX - 0.3;
        s.world.z = 1.5 * std::cos (j.tileZ) + j.tileZ;
        const double pulse = std::pow (0.5 + 0.5 * std::sin (j.phase), 3.0);
        s.world.altitude = s.world.heightAt (s.world.x + 0.3, s.world.z) + j.hover + 0.6 * std::sin (j.tileZ) + 0.25 * pulse * j.size;
        s.gl.moveJellies();
        const auto& moved = s.jelly (index);
        EXPECT_NEAR (lengthOf (moved.runtime), moved.big ? 7.0 : 1.3 * moved.size + 1.0, 1e-9) << "jelly " << index;
        EXPECT_NEAR (moved.runtime[3], lengthOf (moved.runtime), 1e-12);
        for (std::size_t i = 1; i < s.world.jellies.size(); ++i)
            ASSERT_GE (s.world.jellies[i - 1].runtime[3], s.world.jellies[i].runtime[3]);
    }
}

TEST (FathomelLists, parkedACuriousJellyComesToItsPlaceBeforeTheGlassTurningTowardsIt)
{
    Scene s;
    s.world.lastStep = 0.0;
    s.world.clock = 0.0;
    s.world.parkedBlend = 1.0;
    s.world.laggedHeading = 0.3;
    s.world.pitch = -0.1;
    const double lag = 0.3, pitch = -0.1;
    const std::array<double, 3> right { std::cos (lag), 0.0, std::sin (lag) };
    const std::array<double, 3> up { -std::sin (lag) * std::sin (pitch), std::cos (pitch), std::cos (lag) * std::sin (pitch) };
    const std::array<double, 3> ahead { std::sin (lag) * std::cos (pitch), std::sin (pitch), -std::cos (lag) * std::cos (pitch) };
    int tried = 0;
    for (const auto& candidate : generatedSeaFloor().jellies)
    {
        if (candidate.curious == 0.0)
            continue;
        const auto& j = s.jelly (candidate.index);
        s.world.x = 1.5 * std::sin (0.01 * j.phase + j.tileX) + j.tileX - 3.0; // 3 m from its free place
        s.world.z = 1.5 * std::cos (j.tileZ) + j.tileZ;
        const double pulse = std::pow (0.5 + 0.5 * std::sin (j.phase), 3.0);
        s.world.altitude = s.world.heightAt (s.world.x + 3.0, s.world.z) + j.hover + 0.6 * std::sin (j.tileZ) + 0.25 * pulse * j.size;
        std::array<double, 3> target {};
        for (std::size_t c = 0; c < 3; ++c)
            target[c] = j.visitSide * right[c] + j.visitRise * up[c] + j.visitAhead * ahead[c];
        // A visit point above the floor's clearance and outside the keep-out radius.
        const double clearance = s.world.heightAt (s.world.x + target[0], s.world.z + target[2]) + 0.9 * j.size + 0.3 - s.world.altitude;
        const double distance = std::sqrt (target[0] * target[0] + target[1] * target[1] + target[2] * target[2]);
        if (target[1] < clearance + 0.05 || distance < 1.3 * j.size + 1.05)
            continue;
        const auto axis = j.axis;
        s.gl.moveJellies();
        const auto& r = s.jelly (candidate.index).runtime;
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR (r[c], target[c], 1e-9) << "jelly " << candidate.index;
        // The axis turns 60 % of the way to the camera (lifted by 0.3).
        std::array<double, 3> towards { -target[0] / distance, 0.3 - target[1] / distance, -target[2] / distance };
        const double t = std::sqrt (towards[0] * towards[0] + towards[1] * towards[1] + towards[2] * towards[2]);
        std::array<double, 3> drawn {};
        for (std::size_t c = 0; c < 3; ++c)
            drawn[c] = axis[c] + 0.6 * (towards[c] / t - axis[c]);
        const double d = std::sqrt (drawn[0] * drawn[0] + drawn[1] * drawn[1] + drawn[2] * drawn[2]);
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR (r[4 + c], drawn[c] / d, 1e-9) << "jelly " << candidate.index;
        ++tried;
        if (tried == 3)
            break;
    }
    EXPECT_EQ (tried, 3);
}

TEST (FathomelLists, atTheLowerRungJelliesWithOddIndicesFadeOutAndAreNotPacked)
{
    Scene s;
    s.gl.planeCount = 0;
    const struct
    {
        double lowerBlend;
        int packed, faded;
    } rungs[] = { { 0.0, 120, 0 }, { 0.5, 120, 60 }, { 1.0, 60, 0 } };
    for (const auto& rung : rungs)
    {
        s.gl.lowerBlend = rung.lowerBlend;
        const int packed = s.gl.moveJellies();
        EXPECT_EQ (packed, rung.packed) << rung.lowerBlend;
        int faded = 0;
        for (int i = 0; i < packed; ++i)
        {
            const float alpha = s.gl.jellyInstances[static_cast<std::size_t> (i * FathomelGl::jellyFloats + 11)];
            faded += alpha < 1.0f ? 1 : 0;
            EXPECT_TRUE (alpha == 1.0f || alpha == static_cast<float> (1.0 - rung.lowerBlend));
        }
        EXPECT_EQ (faded, rung.faded) << rung.lowerBlend;
    }
    // In the view, only the jellies near enough to its planes are packed.
    Scene view;
    const int packed = view.gl.moveJellies();
    EXPECT_GT (packed, 0);
    EXPECT_LT (packed, 120);
}

TEST (FathomelLists, theVisitorsSpriteShowsTheCellsOfItsHeadingSeenFromTheCamera)
{
    Scene s;
    s.gl.sprites = parseSpriteSheet ("# cells 512 x 288 px, 100 px per metre, atlas 4 x 2\ncell\ncell\ncell\ncell\ncell\n"
                                     "lamp nose 256 144 1 0 1\nlamp bad 256 nan 1 0 1\nlamp far 1e999 144 1 0 1\ncell\ncell\ncell\n");
    auto& w = s.world;
    w.visitorActive = true;
    w.visitorVisibility = 1.0;
    w.visitorX = w.x + 10.0;
    w.visitorZ = w.z;
    w.visitorAltitude = w.altitude + 1.0;
    // Weight on an atlas cell: 1 - mix on cell0, mix on cell1.
    const auto weightOf = [] (const FathomelGl::VisitorSprite& v, int cell) {
        return (v.cell0 == cell ? 1.0 - v.mix : 0.0) + (v.cell1 == cell ? v.mix : 0.0);
    };

    w.visitorDirection = { 1.0, 0.0 }; // straight away
    auto away = s.gl.visitorSprite (true);
    ASSERT_TRUE (away.shown);
    EXPECT_GT (weightOf (away, 4), 0.999);
    EXPECT_EQ (away.rect0, (std::array<double, 4> { 0.0, 0.5, 0.25, 1.0 }));
    EXPECT_NEAR (away.axisA[2], 2.56, 1e-12); // across the line of sight, half the cell wide
    EXPECT_NEAR (away.axisB[1], 1.44, 1e-12);
    EXPECT_NEAR (away.centre[0], w.x - std::floor (w.x) + 10.0, 1e-9);

    w.visitorDirection = { -1.0, 0.0 }; // straight at the camera
    EXPECT_GT (weightOf (s.gl.visitorSprite (true), 0), 0.999);
    w.visitorDirection = { 0.0, 1.0 }; // across: a quarter turn
    const auto across = s.gl.visitorSprite (true);
    EXPECT_GT (weightOf (across, 2) + weightOf (across, 6), 0.999);

    // The lamp in the cell's middle glows on the sprite, 0.4 m nearer; one with a number that is
    // not finite gives no glow.
    std::array<FathomelGl::Glow, 2> glows;
    const auto& lamps = s.gl.sprites.cells[4];
    ASSERT_EQ (lamps.size(), 3u);
    ASSERT_EQ (s.gl.lampGlows (away, lamps[0], 0.5, glows), 2);
    EXPECT_NEAR (glows[0].centre[0], away.centre[0] - 0.4, 1e-9);
    EXPECT_NEAR (glows[0].centre[1], w.visitorAltitude, 1e-9);
    EXPECT_NEAR (glows[0].axisB[1], 0.9, 1e-12);
    EXPECT_NEAR (glows[0].colour[0], 0.5, 1e-12);
    EXPECT_EQ (glows[1].mode, 1);
    EXPECT_EQ (s.gl.lampGlows (away, lamps[1], 1.0, glows), 0);
    EXPECT_EQ (s.gl.lampGlows (away, lamps[2], 1.0, glows), 0);

    // Not shown without an atlas, cells or a scale, or while nearly invisible.
    EXPECT_FALSE (s.gl.visitorSprite (false).shown);
    w.visitorVisibility = 0.003;
    EXPECT_FALSE (s.gl.visitorSprite (true).shown);
    w.visitorVisibility = 1.0;
    s.gl.sprites.pixelsPerMetre = 0.0;
    EXPECT_FALSE (s.gl.visitorSprite (true).shown);
    s.gl.sprites = parseSpriteSheet ("# cells 512 x 288 px, 100 px per metre\n");
    EXPECT_FALSE (s.gl.visitorSprite (true).shown);
}
