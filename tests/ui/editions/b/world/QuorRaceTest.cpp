#include "QuorWorldFixture.h"

#include "editions/b/world/QuorDrive.h"
#include "editions/b/world/QuorScene.h"

#include <gtest/gtest.h>

#include <thread>

using namespace kestruneamp::quor;
using kestruneamp::quor::testing::checksum;

// Two plug-in instances open their editors at once: each steps its own drive on its own GL thread,
// and both ask first for the loop's arc table, the sky's fixed frames and the scene light's fixed
// directions. Both build the same moon and the same first scene frame.
TEST (QuorWorldRace, twoDrivesOnTwoThreadsBuildTheSameWorld)
{
    struct Result
    {
        std::uint64_t feature = 0, road = 0;
        double x = 0.0, separation = 0.0, europa = 0.0;
        Vec3 ambient {};
        std::vector<float> rocks;
    };
    const auto drive = [] (Result& out) {
        QuorDrive d { Art {} };
        d.setListening (true);
        for (int i = 0; i < 30; ++i)
        {
            d.hear (i % 10 == 0 ? 0.8f : 0.001f, 1.0f);
            d.advance (1.0 / 60.0);
        }
        SceneFrame frame;
        buildSceneFrame (frame, d.scene());
        out = { checksum (d.scene().featureMap), checksum (d.scene().roadMap), d.scene().cameraX, d.scene().sky.separation,
                moons()[0].direction[0], frame.values.ambientDirection, frame.smallRocks };
    };
    Result a, b;
    std::thread first (drive, std::ref (a));
    std::thread second (drive, std::ref (b));
    first.join();
    second.join();
    EXPECT_EQ (a.feature, b.feature);
    EXPECT_EQ (a.road, b.road);
    EXPECT_EQ (a.x, b.x);
    EXPECT_EQ (a.separation, b.separation);
    EXPECT_EQ (a.europa, b.europa);
    EXPECT_EQ (a.ambient, b.ambient);
    EXPECT_EQ (a.rocks, b.rocks);
    EXPECT_EQ (giantFrame().right[1], 0.0);
}
