#include "editions/d/walker/WalkerDrive.h"

#include "windscreen/GlProgram.h"
#include "windscreen/ShaderSource.h"

#include "FrameTiming.h"
#include "GlHost.h"
#include "SceneStills.h"
#include "ShaderProbe.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kestruneamp;
using namespace juce::gl;
using cindral::WalkerDrive;
using cindral::WalkerGl;
using kestrune::testing::allZero;
using kestrune::testing::compareStills;
using kestrune::testing::cpuTimingFrames;
using kestrune::testing::drawFragments;
using kestrune::testing::GlHost;

namespace
{
// Every GL name the renderer holds.
std::vector<GLuint> handlesOf (const WalkerGl& gl)
{
    std::vector<GLuint> names (gl.programs.begin(), gl.programs.end());
    for (const auto& slot : gl.slots)
        names.insert (names.end(), { slot.instanceBuffer, slot.meshArray, slot.quadArray });
    names.insert (names.end(), { gl.heightTexture, gl.detailTexture, gl.lightTexture, gl.lightFramebuffer, gl.groundVertexBuffer, gl.groundIndexBuffer,
                                 gl.groundArray, gl.meshVertexBuffer, gl.meshIndexBuffer, gl.zeroArray, gl.zeroBuffer, gl.legVertexBuffer,
                                 gl.legIndexBuffer, gl.legArray, gl.sceneFramebuffer, gl.colourBuffer, gl.depthBuffer });
    return names;
}

void drainErrors()
{
    while (glGetError() != GL_NO_ERROR)
    {
    }
}
} // namespace

TEST (WalkerRenderer, buildsItsObjectsDrawsAtTheRenderScaleAndReleasesThemAll)
{
    GlHost host;
    WalkerDrive drive;
    std::vector<std::uint8_t> pixels (5, 9);
    int width = -1, height = -1;
    bool readBeforeRender = true, built = false, readAfter = false;
    std::vector<std::uint8_t> pixelsBeforeRender;
    std::pair<int, int> sizeBeforeRender;
    std::vector<GLuint> afterBuild, afterRelease;
    std::pair<int, int> tiny, scaled;
    GLenum error = GL_NO_ERROR;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        built = drive.buildGl();
        readBeforeRender = drive.readPixels (pixels, width, height);
        pixelsBeforeRender = pixels;
        sizeBeforeRender = { width, height };
        drive.pose (2, false);
        drive.render (1, 1, 0, 0, 0, 1.0f);
        tiny = { drive.width(), drive.height() };
        drive.render (320, 180, 0, 0, 0, 0.5f);
        scaled = { drive.width(), drive.height() };
        error = glGetError();
        afterBuild = handlesOf (drive.glObjects());
        readAfter = drive.readPixels (pixels, width, height);
        drive.releaseGl();
        afterRelease = handlesOf (drive.glObjects());
    }));
    ASSERT_TRUE (built) << drive.glError();
    EXPECT_EQ (drive.glError(), "");
    EXPECT_FALSE (readBeforeRender);
    EXPECT_EQ (pixelsBeforeRender, std::vector<std::uint8_t> (5, 9));
    EXPECT_EQ (sizeBeforeRender, std::make_pair (-1, -1));
    EXPECT_EQ (error, static_cast<GLenum> (GL_NO_ERROR));
    EXPECT_EQ (tiny, std::make_pair (2, 2));
    EXPECT_EQ (scaled, std::make_pair (160, 90));
    EXPECT_TRUE (std::none_of (afterBuild.begin(), afterBuild.end(), [] (GLuint n) { return n == 0; }));
    EXPECT_TRUE (readAfter);
    EXPECT_EQ (width, 160);
    EXPECT_EQ (height, 90);
    EXPECT_EQ (pixels.size(), 160u * 90u * 4u);
    EXPECT_TRUE (allZero (afterRelease));
    EXPECT_EQ (drive.width(), 0);
}

TEST (WalkerRenderer, aShaderThatDoesNotBuildNamesItsProgramAndLeavesNoObject)
{
    GlHost host;
    WalkerDrive drive;
    drive.glObjects().shaderText = [] (std::string_view path) {
        return path == "walker/splat.frag" ? std::string ("out vec4 c;\nvoid main() { c = undeclaredGlow; }\n") : tallowby::loadShader (path);
    };
    bool built = true;
    std::vector<GLuint> names;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        built = drive.buildGl();
        drive.render (64, 48, 0, 0, 0, 1.0f);
        names = handlesOf (drive.glObjects());
    }));
    EXPECT_FALSE (built);
    EXPECT_EQ (drive.glError().rfind ("the light map shader did not build — fragment: ", 0), 0u) << drive.glError();
    EXPECT_GT (drive.glError().size(), std::string ("the light map shader did not build — fragment: ").size());
    EXPECT_TRUE (allZero (names));
    EXPECT_EQ (drive.width(), 0);
}

TEST (WalkerRenderer, instanceWindowsAreGatheredAgainOnlyWhenTheirCornerMovesOrAfterARebuild)
{
    GlHost host;
    WalkerDrive drive;
    auto& gl = drive.glObjects();
    std::array<int, 3> first {}, still {}, moved {}, rebuilt {};
    int instances = 0;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        drive.buildGl();
        drive.render (32, 18, 0, 0, 0, 1.0f);
        first = gl.windows.gathers;
        for (const auto& slot : gl.slots)
            instances += slot.instances;
        drive.render (32, 18, 0, 0, 0, 1.0f);
        still = gl.windows.gathers;
        drive.scene().walkerX += 3.0; // one or two small cells, less than a medium one
        drive.render (32, 18, 0, 0, 0, 1.0f);
        moved = gl.windows.gathers;
        drive.releaseGl();
        drive.buildGl();
        drive.render (32, 18, 0, 0, 0, 1.0f);
        rebuilt = gl.windows.gathers;
        drive.releaseGl();
    }));
    EXPECT_EQ (first, (std::array<int, 3> { 1, 1, 1 }));
    EXPECT_GT (instances, 100);
    EXPECT_EQ (still, first);
    EXPECT_EQ (moved[0], 2);
    EXPECT_EQ (rebuilt[0], moved[0] + 1);
    EXPECT_EQ (rebuilt[1], moved[1] + 1);
    EXPECT_EQ (rebuilt[2], moved[2] + 1);
}

TEST (WalkerRenderer, sporesAreDrawnOnlyAboveALevelOfHalfAPercent)
{
    GlHost host;
    WalkerDrive drive;
    std::vector<int> frames;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        drive.buildGl();
        for (const double level : { 0.0, 0.005, 0.0051, 0.24 })
        {
            drive.scene().sporesLevel = level;
            drive.render (32, 18, 0, 0, 0, 1.0f);
            frames.push_back (drive.glObjects().sporeFrames);
        }
        drive.releaseGl();
    }));
    EXPECT_EQ (frames, (std::vector<int> { 0, 0, 1, 2 }));
}

TEST (WalkerRenderer, timesFramesWithAtMostFourQueriesOrEverySixtiethFrameOnTheCpu)
{
    GlHost host;
    WalkerDrive queried, sampled;
    sampled.glObjects().allowTimerQueries = false;
    bool queries = false;
    int inFlight = -1, next = -1;
    float before = 0.0f, after = 0.0f;
    std::vector<float> cpu;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        queried.buildGl();
        auto& gl = queried.glObjects();
        queries = gl.timer.enabled;
        if (queries)
        {
            kestrune::testing::putAllQueriesOut (gl.timer);
            before = gl.frameMs;
            queried.render (32, 18, 0, 0, 0, 1.0f);
            inFlight = gl.timer.inFlight;
            next = gl.timer.next;
            after = gl.frameMs;
            drainErrors();
        }
        queried.releaseGl();

        sampled.buildGl();
        for (const auto frame : cpuTimingFrames)
        {
            sampled.glObjects().frameCounter = frame;
            sampled.render (32, 18, 0, 0, 0, 1.0f);
            cpu.push_back (sampled.frameMillis());
        }
        sampled.releaseGl();
    }));
    ASSERT_TRUE (queries); // Mesa's llvmpipe offers time-elapsed queries
    {
        EXPECT_EQ (inFlight, 4);
        EXPECT_EQ (next, 2);
        EXPECT_EQ (after, before);
    }
    kestrune::testing::expectCpuTimedEverySixtiethFrame (cpu);
}

TEST (WalkerRenderer, aPosedWalkersStillIsTheSameTwiceAndShowsAScene)
{
    GlHost host;
    kestrune::testing::SceneStills maker { host };
    std::vector<std::unique_ptr<tallowby::Drive>> drives;
    for (int i = 0; i < 2; ++i)
        drives.push_back (std::make_unique<WalkerDrive>());
    const auto stills = maker.of (std::move (drives), 320, 180, 60000);
    ASSERT_EQ (stills.size(), 2u);
    ASSERT_TRUE (stills[0].isValid());
    ASSERT_TRUE (stills[1].isValid());
    EXPECT_EQ (stills[0].getWidth(), 320);
    EXPECT_EQ (stills[0].getHeight(), 180);
    const auto shown = compareStills (stills[0], stills[1]);
    EXPECT_EQ (shown.differing, 0);
    EXPECT_GT (shown.colours, 200u);
}

TEST (WalkerRenderer, theShadersGroundMatchesTheWorldsWithinTheHalfFloatMapsPrecision)
{
    constexpr int side = 32; // 1024 points
    const float camX = 2033.25f, camZ = 6125.5f;
    const auto offsetOf = [] (int i) { return std::pair { static_cast<float> (i % side) * 13.37f - 210.0f, static_cast<float> (i / side) * 11.13f - 175.0f }; };
    const std::string fragment = "#version 150\n" + tallowby::loadShader ("walker/common.glsl")
                                 + "out vec4 height;\nvoid main() {\n"
                                   "    int i = int(gl_FragCoord.y) * 32 + int(gl_FragCoord.x);\n"
                                   "    vec2 offset = vec2(float(i % 32) * 13.37 - 210.0, float(i / 32) * 11.13 - 175.0);\n"
                                   "    height = vec4(groundAt0(offset), 0.0, 0.0, 1.0);\n}\n";
    GlHost host;
    WalkerDrive drive;
    std::vector<float> heights;
    std::string error;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        if (! drive.buildGl())
            return;
        heights = drawFragments (fragment, side, side, error, [&] (GLuint program) {
            glActiveTexture (GL_TEXTURE0);
            glBindTexture (GL_TEXTURE_2D, drive.glObjects().heightTexture);
            glUniform1i (glGetUniformLocation (program, "uHeight"), 0);
            glUniform2f (glGetUniformLocation (program, "uCamXZ"), camX, camZ);
        });
        drive.releaseGl();
    }));
    ASSERT_EQ (error, "");
    ASSERT_EQ (heights.size(), static_cast<std::size_t> (side * side * 4));

    // A half float keeps 11 significant bits: a texel's height may be off by one unit in its last
    // place, 2^-10 of its size (the upload need not round to nearest); the filter's weights carry
    // at least 8 bits of the texel fraction on each axis, so up to 2/256 of the difference across
    // the four texels blended.
    const auto& world = drive.scene();
    const auto& map = world.groundLevels.front();
    for (int i = 0; i < side * side; ++i)
    {
        const auto [dx, dz] = offsetOf (i);
        const double x = static_cast<double> (camX + dx), z = static_cast<double> (camZ + dz);
        const int column = static_cast<int> (std::floor (x * 0.5 - 0.5)), row = static_cast<int> (std::floor (z * 0.5 - 0.5));
        double lowest = 1e9, highest = -1e9, largest = 0.0;
        for (const int r : { row, row + 1 })
            for (const int c : { column, column + 1 })
            {
                const double h = map[static_cast<std::size_t> (((r & 511) * 512 + (c & 511)) * 4)];
                lowest = std::min (lowest, h);
                highest = std::max (highest, h);
                largest = std::max (largest, std::abs (h));
            }
        const double tolerance = largest * 0x1p-10 + (highest - lowest) * 2.0 / 256.0 + 1e-4;
        ASSERT_NEAR (heights[static_cast<std::size_t> (i) * 4], world.groundAt (x, z), tolerance) << "point " << i;
    }
}

TEST (WalkerRenderer, theSunDiscIsItsRedTimesTheIntensityDarkenedTowardItsLimb)
{
    // The sky alone, black but for the disc (no horizon, zenith, glow or fog colours), with the sun
    // low enough that no star is drawn near it; each case looks beside the sun by a share of its
    // 0.022 rad radius.
    constexpr double radius = 0.022, elevation = 0.004;
    constexpr float intensity = 1.15f; // as the renderer draws it
    using Vec = std::array<double, 3>;
    const auto along = [] (double azimuth) { return Vec { std::sin (azimuth) * std::cos (elevation), std::sin (elevation), -std::cos (azimuth) * std::cos (elevation) }; };
    const Vec sun = along (0.0);
    const double shares[] { 0.0, 0.5, 0.8, 0.97, 1.3 };
    std::vector<std::array<float, 4>> seen;
    std::vector<double> limbs;
    std::string error;
    GlHost host;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        kestrune::testing::ShaderProbe probe ("walker/sky.vert", "walker/sky.frag", {});
        if (! probe.built())
        {
            error = probe.error();
            return;
        }
        const auto set = [&probe] (const char* name, const Vec& v) {
            probe.set (name, { static_cast<float> (v[0]), static_cast<float> (v[1]), static_cast<float> (v[2]) });
        };
        set ("uSunDir", sun);
        probe.set ("uSunInt", { intensity });
        probe.set ("uTanHalf", { 0.01f, 0.01f });
        for (const double share : shares)
        {
            const double azimuth = share * radius;
            const Vec forward = along (azimuth);
            set ("uCamFwd", forward);
            set ("uCamRight", { std::cos (azimuth), 0.0, std::sin (azimuth) });
            set ("uCamUp", { -std::sin (azimuth) * std::sin (elevation), std::cos (elevation), std::cos (azimuth) * std::sin (elevation) });
            seen.push_back (kestrune::testing::pixelAt (probe.draw (1, 1, 3), 1, 0, 0));
            const double fromCentre = std::acos (std::min (1.0, forward[0] * sun[0] + forward[1] * sun[1] + forward[2] * sun[2])) / radius;
            limbs.push_back (fromCentre < 1.0 ? 0.45 + 0.55 * std::sqrt (1.0 - fromCentre * fromCentre) : 0.0);
        }
    }));
    ASSERT_TRUE (error.empty()) << error;
    ASSERT_EQ (seen.size(), std::size (shares));
    const double disc[3] { 1.0, 0.36, 0.10 };
    for (std::size_t i = 0; i < seen.size(); ++i)
        for (int k = 0; k < 3; ++k)
        {
            // The finish's exposure, within its half-step dither.
            const double expected = 1.0 - std::exp (-1.25 * disc[k] * intensity * limbs[i]);
            EXPECT_NEAR (seen[i][static_cast<std::size_t> (k)], expected, 0.5 / 255.0 + 1e-4) << "at " << shares[i] << " of the radius, channel " << k;
        }
}

TEST (WalkerRenderer, theLightMapsGlowEndsWithinItsLastTwelveMetres)
{
    // A light map of even white light, read along x from the eye: the clamped edge of the 240 m map
    // would otherwise smear its last texels in streaks over the ground out to 420 m and end the glow
    // in a hard line.
    constexpr int metres = 128;
    const std::string fragment = "#version 150\n" + tallowby::loadShader ("walker/light.glsl")
                                 + "out vec4 glow;\nvoid main() {\n"
                                   "    glow = vec4(lightAt(vec2(gl_FragCoord.x - 0.5, 0.0)), 1.0);\n}\n";
    GlHost host;
    std::vector<float> glow;
    std::string error;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        GLuint white = 0;
        glGenTextures (1, &white);
        glActiveTexture (GL_TEXTURE0);
        glBindTexture (GL_TEXTURE_2D, white);
        const float texel[4] { 1.0f, 1.0f, 1.0f, 1.0f };
        glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, texel);
        tallowby::textureParameters (GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE);
        glow = drawFragments (fragment, metres, 1, error, [white] (GLuint program) {
            glActiveTexture (GL_TEXTURE0);
            glBindTexture (GL_TEXTURE_2D, white);
            glUniform1i (glGetUniformLocation (program, "uLight"), 0);
            glUniform1f (glGetUniformLocation (program, "uLmSize"), 240.0f);
            glUniform1f (glGetUniformLocation (program, "uLmScale"), 1.0f);
        });
        glDeleteTextures (1, &white);
    }));
    ASSERT_EQ (error, "");
    ASSERT_EQ (glow.size(), static_cast<std::size_t> (metres * 4));
    for (int x = 0; x < metres; ++x)
    {
        const float at = glow[static_cast<std::size_t> (x * 4)];
        if (x <= 108)
            EXPECT_NEAR (at, 1.0f, 1e-5f) << x << " m";
        else if (x >= 120)
            EXPECT_NEAR (at, 0.0f, 1e-5f) << x << " m";
        else
            EXPECT_LT (at, glow[static_cast<std::size_t> ((x - 1) * 4)]) << x << " m";
    }
}
