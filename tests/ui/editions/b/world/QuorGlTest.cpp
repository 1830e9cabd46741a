// Edition B's world on Mesa's llvmpipe (small frames): the build and its failures, the release, the
// frame's targets and cascades, the ground's height on the GPU against the CPU's, and stills.
#include "editions/b/world/QuorDrive.h"

#include "windscreen/GlProgram.h"
#include "windscreen/ShaderSource.h"
#include "windscreen/Windscreen.h"

#include "GlHost.h"
#include "MessageLoop.h"
#include "StubDrive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

using namespace kestruneamp;
using namespace juce::gl;
using kestrune::testing::GlHost;
using quor::QuorDrive;
using quor::QuorGl;

namespace
{
// A GL job's wait: llvmpipe draws on the CPU, which the suite shares with every other test.
constexpr int jobWait = 180000;

// A dashboard of w × h: opaque, with a clear window in its upper middle.
fathomel::Picture dashboardPicture (int w, int h, std::uint8_t green)
{
    fathomel::Picture picture { w, h, std::vector<std::uint8_t> (static_cast<std::size_t> (w * h) * 4) };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            auto* p = &picture.rgba[static_cast<std::size_t> (y * w + x) * 4];
            const bool window = x > w / 5 && x < w - w / 5 && y > h / 10 && y < h * 6 / 10;
            p[0] = static_cast<std::uint8_t> (60 + x % 50);
            p[1] = green;
            p[2] = static_cast<std::uint8_t> (30 + y % 60);
            p[3] = window ? 0 : 255;
        }
    return picture;
}

quor::Art artWithDashboard()
{
    quor::Art art;
    art.dashboard = [] { return dashboardPicture (836, 470, 40); };
    art.dashboardDark = [] { return dashboardPicture (836, 470, 20); };
    return art;
}

// Every name the GL half holds after a build.
std::vector<GLuint> namesOf (const QuorGl& gl)
{
    std::vector<GLuint> names;
    for (const auto& p : gl.programs)
        names.push_back (p.name);
    names.insert (names.end(), gl.worldTextures.begin(), gl.worldTextures.end());
    for (const auto& [n, grid] : gl.grids)
        names.insert (names.end(), { grid.array, grid.vertices, grid.indices });
    for (const auto& m : gl.rockMeshes)
        names.insert (names.end(), { m.array, m.vertices, m.instances });
    for (const auto& m : gl.hardwareMeshes)
        names.insert (names.end(), { m.array, m.vertices, m.instances });
    for (const auto& a : gl.emitterArrays)
        names.insert (names.end(), { a.array, a.buffer });
    names.insert (names.end(), { gl.hullArray.array, gl.hullArray.buffer, gl.zeroArray.array, gl.zeroArray.buffer, gl.nearShadow.depth,
                                 gl.nearShadow.framebuffer, gl.farShadow.depth, gl.farShadow.framebuffer });
    return names;
}

bool allZero (const std::vector<GLuint>& names)
{
    return std::all_of (names.begin(), names.end(), [] (GLuint n) { return n == 0; });
}
} // namespace

TEST (QuorRenderer, buildsItsSixteenProgramsDrawsFramesAndReleasesEverythingTwice)
{
    GlHost host;
    QuorDrive drive { quor::Art {} };
    drive.setDriveKnob (1.0); // a day: the key light casts shadows
    auto& gl = drive.renderer();
    bool built = false, readBefore = true, readAfter = false, shadowed = false;
    std::vector<GLuint> afterBuild, afterRelease;
    std::vector<GLuint> grid96, grid96Again;
    std::size_t gridCount = 0;
    std::pair<int, int> tiny, scaled;
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    GLenum error = GL_NO_ERROR;
    std::array<bool, 2> firstDue {};
    ASSERT_TRUE (host.runOnGlThread ([&] {
        built = drive.buildGl();
        if (! built)
            return;
        gridCount = gl.grids.size();
        const auto& a = gl.gridMesh (96);
        grid96 = { a.array, a.vertices, a.indices };
        const auto& b = gl.gridMesh (96);
        grid96Again = { b.array, b.vertices, b.indices };
        readBefore = drive.readPixels (pixels, width, height);
        drive.pose (1, false);
        drive.render (1, 1, 0, 0, 0, 0.5f);
        tiny = { drive.width(), drive.height() };
        drive.render (96, 54, 0, 0, 0, 0.5f);
        scaled = { drive.width(), drive.height() };
        error = glGetError();
        afterBuild = namesOf (gl);
        readAfter = drive.readPixels (pixels, width, height);
        drive.releaseGl();
        drive.releaseGl();
        afterRelease = namesOf (gl);
        // Built again, the first frame draws both cascades though the light stands still.
        if (drive.buildGl())
        {
            drive.render (64, 36, 0, 0, 0, 1.0f);
            firstDue = { gl.lastDue.near, gl.lastDue.far };
            shadowed = gl.lastShadowsOn;
            drive.releaseGl();
        }
        tallowby::resetGlState();
    },
                                     jobWait));
    ASSERT_TRUE (built) << drive.glError();
    EXPECT_EQ (drive.glError(), "");
    EXPECT_EQ (gridCount, 2u);
    EXPECT_EQ (grid96, grid96Again);
    EXPECT_FALSE (readBefore);
    EXPECT_EQ (error, static_cast<GLenum> (GL_NO_ERROR));
    EXPECT_EQ (tiny, std::make_pair (2, 2));
    EXPECT_EQ (scaled, std::make_pair (48, 27));
    EXPECT_TRUE (std::none_of (afterBuild.begin(), afterBuild.end(), [] (GLuint n) { return n == 0; }));
    EXPECT_TRUE (readAfter);
    EXPECT_EQ (std::make_pair (width, height), std::make_pair (96, 54));
    EXPECT_TRUE (allZero (afterRelease));
    EXPECT_TRUE (gl.grids.empty());
    EXPECT_FALSE (drive.ready()); // no art: no dashboard
    ASSERT_TRUE (shadowed);
    EXPECT_EQ (firstDue, (std::array<bool, 2> { true, true }));
}
