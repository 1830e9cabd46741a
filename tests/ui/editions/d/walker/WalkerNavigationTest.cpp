#include "editions/d/walker/WalkerWorld.h"

#include "WalkerForest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace kestruneamp::cindral;
using kestrune::testing::builtForest;
using kestrune::testing::placeStems;

namespace
{
constexpr double degree = std::numbers::pi / 180.0;

// The built forest with the walker in the middle of an 8 m cell, facing heading 0 (toward -z).
WalkerWorld standing()
{
    auto world = builtForest();
    world.walkerX = 8.0 * 200 + 4.0;
    world.walkerZ = 8.0 * 200 + 4.0;
    world.heading = 0.0;
    world.chosenHeading = 0.0;
    return world;
}
} // namespace

TEST (WalkerNavigation, withNothingNearTheWantedTurnIsChosenExactlyAtFullStride)
{
    for (const double wanted : { 0.0, 0.3, -1.2, 3.0, -3.1 })
    {
        auto world = standing();
        placeStems (world, {});
        world.strideScale = 0.5;
        EXPECT_EQ (world.chooseHeading (wanted, 0.5), wanted) << wanted;
        EXPECT_EQ (world.strideScale, 1.0) << wanted;
        EXPECT_EQ (world.chosenHeading, wanted) << wanted;
    }
}

TEST (WalkerNavigation, aStemDeadAheadTurnsToTheNearestFreeSideRightFirst)
{
    const struct
    {
        double stemX; // across the way, metres to the right
        double sign;  // the side the walker should take
    } cases[] = { { 0.0, 1.0 }, { 0.4, -1.0 }, { -0.4, 1.0 } };
    for (const auto& c : cases)
    {
        auto world = standing();
        placeStems (world, { { world.walkerX + c.stemX, world.walkerZ - 10.0, 3.2 } });
        const double turn = world.chooseHeading (0.0, 1.5);
        EXPECT_GT (turn * c.sign, 10.0 * degree) << c.stemX;
        EXPECT_LT (turn * c.sign, 60.0 * degree) << c.stemX;
        // The way chosen clears the stem's circle.
        const double dx = std::sin (turn), dz = -std::cos (turn);
        const double ox = c.stemX, oz = -10.0;
        const double along = ox * dx + oz * dz;
        EXPECT_GE (std::hypot (ox - along * dx, oz - along * dz), 3.2) << c.stemX;
    }
}

TEST (WalkerNavigation, standingInsideAStemsCircleStillFindsAWayOutAlongIt)
{
    auto world = standing();
    // The stem's centre 1 m ahead and a little left, its circle 3.2 m: the walker stands inside,
    // with another stem close behind.
    const double stemX = world.walkerX - 0.3, stemZ = world.walkerZ - 1.0;
    placeStems (world, { { stemX, stemZ, 3.2 }, { world.walkerX, world.walkerZ + 4.0, 3.4 } });
    const double turn = world.chooseHeading (0.0, 1.5);
    // The way it takes is free for some metres.
    const auto chosen = static_cast<std::size_t> (35 + std::lround (turn / (5.0 * degree)));
    EXPECT_GT (world.obstacles.hardAt[chosen], 1.0);
    // Walking on, it slides out along the circle instead of freezing.
    const double startX = world.walkerX, startZ = world.walkerZ;
    for (int n = 0; n < 30; ++n)
        world.step (1.0 / 60.0);
    EXPECT_GE (std::hypot (world.walkerX - stemX, world.walkerZ - stemZ), 3.2 - 1e-6);
    EXPECT_GT (world.measuredSpeed, 0.3);
    EXPECT_GT (std::hypot (world.walkerX - startX, world.walkerZ - startZ), 0.5);
}

TEST (WalkerNavigation, aFreshTurnMarkBlocksItsPlaceAndShrinksAwayOver180Seconds)
{
    const struct
    {
        double age;
        bool counts;
    } cases[] = { { 0.0, true }, { 90.0, true }, { 179.0, true }, { 180.0, false }, { 400.0, false } };
    for (const auto& c : cases)
    {
        auto world = standing();
        placeStems (world, {});
        world.time = 500.0;
        world.turnMarks[5] = { world.walkerX, world.walkerZ - 14.0, world.time - c.age };
        const double turn = world.chooseHeading (0.0, 0.5);
        ASSERT_EQ (world.obstacles.count, c.counts ? 1 : 0) << c.age;
        if (c.counts)
        {
            EXPECT_NEAR (world.obstacles.radius[0], 12.0 * (1.0 - c.age / 180.0), 1e-9) << c.age;
        }
        if (c.age == 0.0)
        {
            EXPECT_GT (std::abs (turn), 30.0 * degree);
        }
        if (! c.counts)
        {
            EXPECT_EQ (turn, 0.0) << c.age;
        }
    }
}

TEST (WalkerNavigation, aDeadEndShortensTheStrideTo35PercentUntilTheWayOpens)
{
    auto world = standing();
    const double x = world.walkerX, z = world.walkerZ;
    placeStems (world, { { x, z - 3.6, 3.0 }, { x + 3.6, z, 3.0 }, { x - 3.6, z, 3.0 }, { x, z + 3.6, 3.0 }, { x + 2.6, z - 2.6, 3.0 }, { x - 2.6, z - 2.6, 3.0 }, { x + 2.6, z + 2.6, 3.0 }, { x - 2.6, z + 2.6, 3.0 } });
    world.chooseHeading (0.0, 1.5);
    EXPECT_EQ (world.strideScale, 0.35);

    placeStems (world, {});
    world.chooseHeading (0.0, 1.5);
    EXPECT_EQ (world.strideScale, 1.0);
}

TEST (WalkerNavigation, theObstacleListNeverHoldsMoreThan1024Entries)
{
    auto world = standing();
    placeStems (world, {});
    auto& o = world.obstacles;
    for (const int mushrooms : { 1020, 1024 })
    {
        o.mushrooms = mushrooms;
        for (int i = 0; i < mushrooms; ++i)
        {
            o.x[static_cast<std::size_t> (i)] = world.walkerX + 500.0 + i;
            o.z[static_cast<std::size_t> (i)] = world.walkerZ;
            o.radius[static_cast<std::size_t> (i)] = 1.0;
        }
        for (auto& mark : world.turnMarks)
            mark = { world.walkerX + 300.0, world.walkerZ, world.time };
        world.chooseHeading (0.0, 0.5);
        EXPECT_EQ (o.count, 1024) << mushrooms;
    }

    // In the forest itself the list is built from the cells around the walker.
    auto forest = standing();
    forest.chooseHeading (0.0, 0.5);
    EXPECT_GT (forest.obstacles.mushrooms, 0);
    EXPECT_LE (forest.obstacles.count, 1024);
}
