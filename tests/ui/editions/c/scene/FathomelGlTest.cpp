#include "editions/c/scene/FathomelDrive.h"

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
using fathomel::FathomelDrive;
using fathomel::FathomelGl;
using kestrune::testing::allZero;
using kestrune::testing::compareStills;
using kestrune::testing::cpuTimingFrames;
using kestrune::testing::GlHost;
using tallowby::Picture;

namespace
{
// Every GL name the renderer holds.
std::vector<GLuint> handlesOf (const FathomelGl& gl)
{
    std::vector<GLuint> names (gl.programs.begin(), gl.programs.end());
    for (const auto& kind : gl.flora)
        names.insert (names.end(), { kind.array, kind.buffer, kind.indexBuffer });
    names.insert (names.end(), { gl.heightTexture, gl.detailTexture, gl.causticTexture, gl.maskTexture, gl.floorLatticeBuffer, gl.fineIndexBuffer,
                                 gl.fineArray, gl.coarseIndexBuffer, gl.coarseArray, gl.rockBuffer, gl.rockArray, gl.wormBuffer, gl.wormIndexBuffer,
                                 gl.wormArray, gl.jellyInstanceBuffer, gl.bellBuffer, gl.bellIndexBuffer, gl.bellArray, gl.tendrilBuffer,
                                 gl.tendrilIndexBuffer, gl.tendrilArray, gl.zeroArray, gl.zeroBuffer, gl.cellBuffer });
    return names;
}

// The names that exist only with art or after a frame.
std::vector<GLuint> optionalHandlesOf (const FathomelGl& gl)
{
    return { gl.dashboardTexture, gl.seaTexture, gl.atlasTexture, gl.coverBuffer, gl.coverArray, gl.sceneTarget.framebuffer, gl.sceneTarget.colour,
             gl.sceneTarget.depth, gl.outputTarget.framebuffer, gl.outputTarget.colour, gl.postTarget.framebuffer, gl.postTarget.colour,
             gl.timer.queries[0], gl.timer.queries[1], gl.timer.queries[2], gl.timer.queries[3] };
}

// A GL job's wait: llvmpipe draws on the CPU, which the suite shares with every other test.
constexpr int jobWait = 120000;

// A dashboard of w x h: opaque, with a clear window in its upper middle, and a bluish sea.
Picture dashboardPicture (int w, int h)
{
    Picture picture { w, h, std::vector<std::uint8_t> (static_cast<std::size_t> (w * h) * 4) };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            auto* p = &picture.rgba[static_cast<std::size_t> (y * w + x) * 4];
            const bool window = x > w / 8 && x < w - w / 8 && y > h / 10 && y < h * 6 / 10;
            p[0] = static_cast<std::uint8_t> (60 + x % 50);
            p[1] = 40;
            p[2] = static_cast<std::uint8_t> (30 + y % 60);
            p[3] = window ? 0 : 255;
        }
    return picture;
}

void giveArt (FathomelDrive& drive)
{
    auto& gl = drive.renderer();
    gl.dashboardSource = [] { return dashboardPicture (640, 360); };
    gl.seaSource = [] {
        Picture sea { 8, 8, std::vector<std::uint8_t> (256, 200) };
        return sea;
    };
    drive.setHitMask (dashboardPicture (640, 360));
}

// A program writing one value per pixel of a 32 x 32 R32F target, from a fragment body that sets
// `float value` for the point index i = row * 32 + column.
std::vector<float> renderValues (FathomelDrive& drive, const std::string& body, const std::function<void (GLuint)>& uniforms, std::string& error)
{
    constexpr int side = 32;
    const std::string fragment = "#version 150\n#define HTEX(uv) texture(uHeight, uv)\n" + tallowby::loadShader ("fathomel/light.glsl")
                                 + "out vec4 result;\nvoid main() {\n    int i = int(gl_FragCoord.y) * 32 + int(gl_FragCoord.x);\n    float value = 0.0;\n"
                                 + body + "    result = vec4(value, 0.0, 0.0, 1.0);\n}\n";
    const auto rgba = kestrune::testing::drawFragments (fragment, side, side, error, [&] (GLuint program) {
        glActiveTexture (GL_TEXTURE0);
        glBindTexture (GL_TEXTURE_2D, drive.renderer().heightTexture);
        glUniform1i (glGetUniformLocation (program, "uHeight"), 0);
        uniforms (program);
    });
    std::vector<float> values (side * side, -999.0f);
    for (std::size_t i = 0; i < values.size() && 4 * i < rgba.size(); ++i)
        values[i] = rgba[4 * i];
    return values;
}
} // namespace

TEST (FathomelRenderer, buildsItsFifteenProgramsDrawsAtTheRenderScaleAndReleasesEverythingTwice)
{
    GlHost host;
    FathomelDrive drive;
    auto& gl = drive.renderer();
    bool built = false, readBefore = true, readAfter = false;
    std::vector<GLuint> afterBuild, afterRelease, optionalAfterRelease;
    std::pair<int, int> tiny, scaled;
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0, maskColumns = -1, tinyRead = 0;
    GLuint atlas = 1;
    GLint maskWidth = 0, maskHeight = 0;
    GLenum error = GL_NO_ERROR;
    GLuint postAtFull = 1;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        built = drive.buildGl();
        readBefore = drive.readPixels (pixels, width, height);
        maskColumns = gl.panelMask.columns;
        atlas = gl.atlasTexture;
        glBindTexture (GL_TEXTURE_2D, gl.maskTexture);
        glGetTexLevelParameteriv (GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &maskWidth);
        glGetTexLevelParameteriv (GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &maskHeight);
        glBindTexture (GL_TEXTURE_2D, 0);
        drive.pose (2, false);
        drive.render (1, 1, 0, 0, 0, 1.0f);
        tiny = { drive.width(), drive.height() };
        if (drive.readPixels (pixels, width, height))
            tinyRead = width * height;
        drive.render (96, 54, 0, 0, 0, 1.0f);
        postAtFull = gl.postTarget.framebuffer;
        drive.render (96, 54, 0, 0, 0, 0.5f);
        scaled = { drive.width(), drive.height() };
        error = glGetError();
        afterBuild = handlesOf (gl);
        readAfter = drive.readPixels (pixels, width, height);
        drive.releaseGl();
        drive.releaseGl();
        afterRelease = handlesOf (gl);
        optionalAfterRelease = optionalHandlesOf (gl);
    },
                                     jobWait));
    ASSERT_TRUE (built) << drive.glError();
    EXPECT_EQ (drive.glError(), "");
    EXPECT_FALSE (readBefore);
    EXPECT_EQ (error, static_cast<GLenum> (GL_NO_ERROR));
    EXPECT_EQ (tiny, std::make_pair (2, 2));
    EXPECT_EQ (tinyRead, 1);
    EXPECT_EQ (postAtFull, 0u);
    EXPECT_EQ (scaled, std::make_pair (48, 27));
    EXPECT_TRUE (std::none_of (afterBuild.begin(), afterBuild.end(), [] (GLuint n) { return n == 0; }));
    // Without art: no panel, an all-zero 1 x 1 mask, no visitor and not ready.
    EXPECT_EQ (maskColumns, 0);
    EXPECT_EQ (atlas, 0u);
    EXPECT_EQ (std::make_pair (maskWidth, maskHeight), std::make_pair (1, 1));
    EXPECT_FALSE (drive.ready());
    EXPECT_TRUE (readAfter);
    EXPECT_EQ (std::make_pair (width, height), std::make_pair (96, 54));
    EXPECT_TRUE (allZero (afterRelease));
    EXPECT_TRUE (allZero (optionalAfterRelease));
    EXPECT_EQ (drive.width(), 0);
    EXPECT_EQ (gl.bottomBand, -1.0);
}

TEST (FathomelRenderer, aProgramThatDoesNotBuildNamesItselfAndLeavesNothingBehind)
{
    GlHost host;
    FathomelDrive drive;
    auto& gl = drive.renderer();
    GLuint floor = 0; // the floor program, caught while the build goes on
    gl.shaderText = [&gl, &floor] (std::string_view path, const tallowby::ShaderSnippets& snippets) {
        if (path == "fathomel/rock.vert")
            floor = gl.programs[FathomelGl::floorProgram];
        return path == "fathomel/rock.frag" ? std::string ("out vec4 fragColor;\nvoid main() { fragColor = undeclaredRock; }\n")
                                            : tallowby::loadShader (path, snippets);
    };
    bool built = true, floorWasProgram = false, floorStillProgram = true;
    std::vector<GLuint> names;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        built = drive.buildGl();
        floorWasProgram = floor != 0;
        floorStillProgram = glIsProgram (floor) == GL_TRUE;
        drive.render (64, 36, 0, 0, 0, 1.0f);
        names = handlesOf (gl);
    },
                                     jobWait));
    EXPECT_FALSE (built);
    const std::string prefix = "the rock shader did not build — fragment: ";
    EXPECT_EQ (drive.glError().rfind (prefix, 0), 0u) << drive.glError();
    EXPECT_GT (drive.glError().size(), prefix.size());
    EXPECT_TRUE (floorWasProgram);
    EXPECT_FALSE (floorStillProgram);
    EXPECT_TRUE (allZero (names));
    EXPECT_EQ (drive.width(), 0);

    // No context on this thread.
    FathomelDrive contextless;
    EXPECT_FALSE (contextless.buildGl());
    EXPECT_EQ (contextless.glError(), "no GL context was current to build it in");
}

TEST (FathomelRenderer, theLowerRungsDrawSmallerFadeToTheFlatPanelAndTheStillsDrawNoDashboard)
{
    GlHost host;
    double now = 1000.0;
    struct Frame
    {
        std::pair<int, int> scene;
        double upper;
        int panel;
        bool maskOn;
        bool post;
    };
    std::vector<Frame> running, builtLow, still;
    FathomelDrive drive, low;
    giveArt (drive);
    giveArt (low);
    drive.renderer().clockMs = [&now] { return now; };
    low.renderer().clockMs = [&now] { return now; };
    bool ready = false, readyStill = true;
    const auto record = [] (FathomelDrive& d, std::vector<Frame>& into) {
        auto& gl = d.renderer();
        into.push_back ({ { d.width(), d.height() }, gl.upperBlend, gl.panelDrawn, gl.values.maskOn, gl.postTarget.framebuffer != 0 });
    };
    ASSERT_TRUE (host.runOnGlThread ([&] {
        if (! drive.buildGl() || ! low.buildGl())
            return;
        ready = drive.ready();
        drive.render (320, 180, 0, 0, 0, 1.0f);
        record (drive, running);
        for (int i = 0; i < 3; ++i)
        {
            now += 600.0; // 0.4 of the fade each frame
            drive.render (320, 180, 0, 0, 0, 0.75f);
            record (drive, running);
        }
        low.render (320, 180, 0, 0, 0, 0.75f);
        record (low, builtLow);
        drive.setLive (false);
        readyStill = drive.ready();
        drive.render (320, 180, 0, 0, 0, 1.0f);
        record (drive, still);
        drive.releaseGl();
        low.releaseGl();
    },
                                     jobWait));
    ASSERT_EQ (drive.glError(), "");
    EXPECT_TRUE (ready);
    EXPECT_FALSE (readyStill);
    ASSERT_EQ (running.size(), 4u);
    EXPECT_EQ (running[0].scene, std::make_pair (320, 180));
    EXPECT_EQ (running[0].panel, FathomelGl::panelProgram);
    EXPECT_TRUE (running[0].maskOn);
    EXPECT_FALSE (running[0].post);
    EXPECT_EQ (running[1].scene, std::make_pair (240, 135));
    EXPECT_TRUE (running[1].post);
    EXPECT_NEAR (running[1].upper, 0.4, 1e-9);
    EXPECT_EQ (running[1].panel, FathomelGl::panelOverProgram);
    EXPECT_EQ (running[2].panel, FathomelGl::panelOverProgram);
    EXPECT_EQ (running[3].upper, 1.0);
    EXPECT_EQ (running[3].panel, FathomelGl::flatPanelProgram);
    ASSERT_EQ (builtLow.size(), 1u);
    EXPECT_EQ (builtLow[0].panel, FathomelGl::flatPanelProgram);
    ASSERT_EQ (still.size(), 1u);
    EXPECT_FALSE (still[0].maskOn);
    EXPECT_EQ (still[0].panel, FathomelGl::programCount);
}

TEST (FathomelRenderer, eachPassDrawsTheSceneAndMovesTheJelliesOnceAndTheTargetGetsOneCopy)
{
    GlHost host;
    FathomelDrive drive;
    std::vector<double> steps;
    std::vector<std::uint8_t> target (32 * 18 * 4, 0);
    ASSERT_TRUE (host.runOnGlThread ([&] {
        if (! drive.buildGl())
            return;
        auto& world = drive.scene();
        drive.advance (0.02);
        for (const int passes : { 1, 4 })
        {
            drive.setPasses (passes);
            const auto phaseOf = [&world] {
                for (const auto& jelly : world.jellies)
                    if (jelly.index == 7)
                        return jelly.phase;
                return -1.0;
            };
            const double before = phaseOf();
            drive.render (32, 18, 0, 0, 0, 1.0f);
            steps.push_back (phaseOf() - before);
        }
        // The copy lands in the target framebuffer's rectangle only.
        GLuint framebuffer = 0, colour = 0;
        glGenFramebuffers (1, &framebuffer);
        glGenRenderbuffers (1, &colour);
        glBindRenderbuffer (GL_RENDERBUFFER, colour);
        glRenderbufferStorage (GL_RENDERBUFFER, GL_RGBA8, 32, 18);
        glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glClearColor (0.0f, 0.0f, 0.0f, 0.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        drive.render (16, 9, framebuffer, 8, 4, 1.0f);
        GLint bound = 0;
        glGetIntegerv (GL_FRAMEBUFFER_BINDING, &bound);
        glReadPixels (0, 0, 32, 18, GL_RGBA, GL_UNSIGNED_BYTE, target.data());
        EXPECT_EQ (static_cast<GLuint> (bound), framebuffer);
        glBindFramebuffer (GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers (1, &framebuffer);
        glDeleteRenderbuffers (1, &colour);
        drive.releaseGl();
    },
                                     jobWait));
    ASSERT_EQ (steps.size(), 2u);
    EXPECT_GT (steps[0], 0.0);
    EXPECT_NEAR (steps[1], 4.0 * steps[0], 1e-9);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const bool inside = x >= 8 && x < 24 && y >= 4 && y < 13;
            EXPECT_EQ (target[static_cast<std::size_t> (y * 32 + x) * 4 + 3] != 0, inside) << x << ", " << y;
        }
}

TEST (FathomelRenderer, timesFramesWithAtMostFourQueriesInFlightOrEverySixtiethFrameOnTheCpu)
{
    GlHost host;
    FathomelDrive queried, sampled;
    sampled.renderer().allowTimerQueries = false;
    bool queries = false;
    std::pair<int, int> ring;
    double before = 0.0, after = 1.0;
    std::vector<float> cpu;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        if (! queried.buildGl() || ! sampled.buildGl())
            return;
        auto& gl = queried.renderer();
        queries = gl.timer.enabled;
        kestrune::testing::putAllQueriesOut (gl.timer);
        before = gl.frameMs;
        queried.render (32, 18, 0, 0, 0, 1.0f);
        ring = { gl.timer.inFlight, gl.timer.next };
        after = gl.frameMs;
        while (glGetError() != GL_NO_ERROR)
        {
        }
        for (const auto frame : cpuTimingFrames)
        {
            sampled.renderer().frameCounter = frame;
            sampled.render (32, 18, 0, 0, 0, 1.0f);
            cpu.push_back (sampled.frameMillis());
        }
        queried.releaseGl();
        sampled.releaseGl();
    },
                                     jobWait));
    ASSERT_TRUE (queries); // Mesa's llvmpipe offers time-elapsed queries
    EXPECT_EQ (ring, std::make_pair (4, 2));
    EXPECT_EQ (after, before);
    kestrune::testing::expectCpuTimedEverySixtiethFrame (cpu);
}

TEST (FathomelRenderer, theShadersFloorAndAttackFlashMatchTheWorlds)
{
    GlHost host;
    FathomelDrive drive;
    std::string floorError, hitError;
    std::vector<float> heights, flashes;
    auto& world = drive.scene();
    // 1024 points around a camera near the wrap: texel centres of the coarse layer and points
    // between them, across several 27 m and 96 m tiles and across x = 30240.
    const double camX = 30221.0, camZ = 1033.0;
    const auto offsetOf = [] (int i) {
        const int c = i % 32, r = i / 32;
        return std::pair { c * 1.640625 * (r % 2 == 0 ? 1.0 : 1.5) - 20.0 + 0.8203125, r * 3.28125 - 50.0 + 0.8203125 };
    };
    ASSERT_TRUE (host.runOnGlThread ([&] {
        if (! drive.buildGl())
            return;
        heights = renderValues (
            drive,
            "    vec2 pr = vec2(float(i % 32) * 1.640625 * ((i / 32) % 2 == 0 ? 1.0 : 1.5) - 20.0 + 0.8203125, float(i / 32) * 3.28125 - 50.0 + 0.8203125);\n"
            "    value = floorH(pr);\n",
            [&] (GLuint program) {
                glUniform2f (glGetUniformLocation (program, "uOff0"), static_cast<float> (std::fmod (camX / 420.0, 1.0)),
                             static_cast<float> (std::fmod (camZ / 420.0, 1.0)));
                glUniform2f (glGetUniformLocation (program, "uOff1"), static_cast<float> (std::fmod (camX / 96.0, 1.0)),
                             static_cast<float> (std::fmod (camZ / 96.0, 1.0)));
                glUniform2f (glGetUniformLocation (program, "uOff2"), static_cast<float> (std::fmod (camX / 27.0, 1.0)),
                             static_cast<float> (std::fmod (camZ / 27.0, 1.0)));
            },
            floorError);
        flashes = renderValues (
            drive, "    value = i == 0 ? hitK(0.0) : i == 1 ? hitK(40.0) : 0.0;\n",
            [&] (GLuint program) { glUniform2f (glGetUniformLocation (program, "uHitT"), 0.0f, 0.6f); }, hitError);
        const auto late = renderValues (
            drive, "    value = hitK(float(i));\n", [&] (GLuint program) { glUniform2f (glGetUniformLocation (program, "uHitT"), 10000.0f, 1.0f); },
            hitError);
        flashes.insert (flashes.end(), late.begin(), late.end());
        drive.releaseGl();
    },
                                     jobWait));
    ASSERT_EQ (floorError, "");
    ASSERT_EQ (hitError, "");
    ASSERT_EQ (heights.size(), 1024u);
    // Measured on llvmpipe: at most 4.3e-6 m apart (it filters in single precision; the world samples
    // in double). 1e-4 m leaves room for the texture coordinates' rounding and still catches a wrong
    // layer, offset or formula, which move the floor by centimetres.
    for (int i = 0; i < 1024; ++i)
    {
        const auto [dx, dz] = offsetOf (i);
        const double expected = world.heightAt (camX + dx, camZ + dz);
        ASSERT_NEAR (heights[static_cast<std::size_t> (i)], expected, 1e-4) << "point " << i;
    }
    ASSERT_EQ (flashes.size(), 2048u);
    EXPECT_NEAR (flashes[0], 1.0 + 3.5 * 0.6, 1e-5);
    EXPECT_EQ (flashes[1], 1.0f); // the wave has not reached 40 m yet
    for (std::size_t i = 1024; i < 2048; ++i)
        ASSERT_EQ (flashes[i], 1.0f) << i;
}

TEST (FathomelRenderer, itsStillIsTheSameTwiceShowsASceneAndOnlyALiveFrameCarriesTheDashboard)
{
    GlHost host;
    kestrune::testing::SceneStills maker { host };
    std::vector<std::unique_ptr<tallowby::Drive>> drives;
    for (const bool art : { false, false, true })
    {
        auto drive = std::make_unique<FathomelDrive>();
        if (art)
            giveArt (*drive);
        drives.push_back (std::move (drive));
    }
    const auto stills = maker.of (std::move (drives), 320, 180, 60000);
    ASSERT_EQ (stills.size(), 3u);
    for (const auto& still : stills)
    {
        ASSERT_TRUE (still.isValid());
        EXPECT_EQ (still.getWidth(), 320);
        EXPECT_EQ (still.getHeight(), 180);
    }
    const auto again = compareStills (stills[0], stills[1]), withArt = compareStills (stills[0], stills[2]);
    EXPECT_EQ (again.differing, 0);
    EXPECT_EQ (withArt.differing, 0); // a still draws no dashboard
    EXPECT_GT (again.colours, 200u);

    // A live frame with art lays the dashboard's opaque colour over the frame.
    FathomelDrive live, bare;
    giveArt (live);
    std::vector<std::uint8_t> withPanel, without;
    int w = 0, h = 0;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        for (auto* d : { &live, &bare })
        {
            if (! d->buildGl())
                return;
            d->pose (2, false);
            d->render (320, 180, 0, 0, 0, 1.0f);
            d->readPixels (d == &live ? withPanel : without, w, h);
            d->releaseGl();
        }
        tallowby::resetGlState();
    },
                                     jobWait));
    ASSERT_EQ (withPanel.size(), 320u * 180u * 4u);
    ASSERT_EQ (without.size(), withPanel.size());
    // Row 5 from the bottom lies under the opaque frame: the dashboard's colour, its green 40 give or
    // take the sea's tint moved by the caustics (at most 0.18 of the sea's 200).
    const auto at = [] (const std::vector<std::uint8_t>& p, int x, int y) { return &p[static_cast<std::size_t> (y * 320 + x) * 4]; };
    EXPECT_NEAR (at (withPanel, 10, 5)[1], 40, 37);
    EXPECT_NE (std::vector<std::uint8_t> (at (withPanel, 10, 5), at (withPanel, 10, 5) + 4),
               std::vector<std::uint8_t> (at (without, 10, 5), at (without, 10, 5) + 4));
    // In the middle of the window the scene shows through unchanged.
    EXPECT_EQ (std::vector<std::uint8_t> (at (withPanel, 160, 120), at (withPanel, 160, 120) + 4),
               std::vector<std::uint8_t> (at (without, 160, 120), at (without, 160, 120) + 4));
}
