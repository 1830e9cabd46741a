// Edition B's world on Mesa's llvmpipe (small frames): the build and its failures, the release, the
// frame's targets and cascades, the ground's height on the GPU against the CPU's, and stills.
#include "editions/b/world/QuorDrive.h"

#include "windscreen/GlProgram.h"
#include "windscreen/ShaderSource.h"

#include "GlHost.h"
#include "SceneStills.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <map>

using namespace kestruneamp;
using namespace juce::gl;
using kestrune::testing::allZero;
using kestrune::testing::compareStills;
using kestrune::testing::GlHost;
using quor::QuorDrive;
using quor::QuorGl;

namespace
{
// A GL job's wait: llvmpipe draws on the CPU, which the suite shares with every other test.
constexpr int jobWait = 180000;

// A dashboard of w × h: opaque, with a clear window in its upper middle.
tallowby::Picture dashboardPicture (int w, int h, std::uint8_t green)
{
    tallowby::Picture picture { w, h, std::vector<std::uint8_t> (static_cast<std::size_t> (w * h) * 4) };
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
    double firstThin = 0.0;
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
        firstThin = gl.thinFactor;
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
    EXPECT_EQ (firstThin, 1.0); // the first frame at the ladder's foot thins at once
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

TEST (QuorRenderer, aProgramThatDoesNotBuildNamesItselfAndLeavesNothingBehind)
{
    GlHost host;
    QuorDrive drive { quor::Art {} };
    auto& gl = drive.renderer();
    std::vector<GLuint> earlier; // the five programs before "rock's shadow", caught while the build goes on
    gl.shaderText = [&] (std::string_view path, const tallowby::ShaderSnippets& snippets) {
        if (path == "quor/depth.frag")
        {
            for (int p = 0; p < QuorGl::rockShadowProgram; ++p)
                earlier.push_back (gl.programs[static_cast<std::size_t> (p)].name);
            return std::string ("out vec4 fragColour;\nvoid main() { fragColour = undeclaredDepth; }\n");
        }
        return tallowby::loadShader (path, snippets);
    };
    bool built = true;
    std::vector<GLboolean> stillPrograms;
    std::vector<GLuint> names;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        built = drive.buildGl();
        for (const auto name : earlier)
            stillPrograms.push_back (glIsProgram (name));
        drive.render (64, 36, 0, 0, 0, 1.0f);
        names = namesOf (gl);
    },
                                     jobWait));
    EXPECT_FALSE (built);
    const std::string prefix = "the rock's shadow shader did not build — fragment: ";
    EXPECT_EQ (drive.glError().rfind (prefix, 0), 0u) << drive.glError();
    EXPECT_GT (drive.glError().size(), prefix.size());
    ASSERT_EQ (earlier.size(), 5u);
    EXPECT_TRUE (std::none_of (earlier.begin(), earlier.end(), [] (GLuint n) { return n == 0; }));
    EXPECT_EQ (stillPrograms, std::vector<GLboolean> (5, GL_FALSE));
    EXPECT_TRUE (allZero (names));
    EXPECT_EQ (drive.width(), 0);
}

TEST (QuorRenderer, theDashboardCropsTheSceneRedrawsOnlyItsWindowAndARepeatedFrameIsTheSame)
{
    GlHost host;
    QuorDrive drive { artWithDashboard() }, bare { quor::Art {} };
    auto& gl = drive.renderer();
    bool ready = false, readyStill = true, bareReady = true;
    quor::SceneBox cropped, whole, still;
    std::array<bool, 3> postWhole {};
    std::vector<std::uint8_t> once, twice;
    int w = 0, h = 0;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        if (! drive.buildGl() || ! bare.buildGl())
            return;
        drive.pose (1, false);
        bare.pose (1, false);
        drive.render (320, 180, 0, 0, 0, 1.0f);
        ready = drive.ready();
        cropped = gl.box;
        postWhole[0] = gl.lastPostWhole;
        drive.render (320, 180, 0, 0, 0, 1.0f);
        postWhole[1] = gl.lastPostWhole;
        drive.readPixels (once, w, h);
        drive.setPasses (2);
        drive.render (320, 180, 0, 0, 0, 1.0f);
        postWhole[2] = gl.lastPostWhole;
        drive.readPixels (twice, w, h);
        drive.setLive (false);
        drive.render (320, 180, 0, 0, 0, 1.0f);
        readyStill = drive.ready();
        still = gl.box;
        bare.render (320, 180, 0, 0, 0, 1.0f);
        bareReady = bare.ready();
        whole = bare.renderer().box;
        drive.releaseGl();
        bare.releaseGl();
        tallowby::resetGlState();
    },
                                     jobWait));
    ASSERT_TRUE (drive.glError().empty()) << drive.glError();
    EXPECT_TRUE (ready);
    EXPECT_FALSE (readyStill);
    EXPECT_FALSE (bareReady);
    // The window spans x from a fifth to four fifths and y from a tenth to six tenths (y down).
    EXPECT_EQ (cropped.x0, 62);
    EXPECT_EQ (cropped.x1, 258);
    EXPECT_GT (cropped.y0, 60);
    EXPECT_LT (cropped.y1, 166);
    for (const auto& b : { whole, still })
    {
        EXPECT_EQ (std::make_pair (b.x0, b.y0), std::make_pair (0, 0));
        EXPECT_EQ (std::make_pair (b.x1, b.y1), std::make_pair (320, 180));
    }
    EXPECT_EQ (postWhole, (std::array<bool, 3> { true, false, false }));
    ASSERT_EQ (once.size(), 320u * 180u * 4u);
    EXPECT_EQ (once, twice);
}

TEST (QuorRenderer, theStillIsTheSameTwiceAndShowsAScene)
{
    GlHost host;
    kestrune::testing::SceneStills maker { host };
    std::vector<std::unique_ptr<tallowby::Drive>> drives;
    for (const bool art : { false, false, true, true })
        drives.push_back (quor::newQuorDrive (art ? artWithDashboard() : quor::Art {}));
    const auto stills = maker.of (std::move (drives), 320, 180, jobWait);
    ASSERT_EQ (stills.size(), 4u);
    for (std::size_t pair = 0; pair < 4; pair += 2)
    {
        const auto& a = stills[pair];
        const auto& b = stills[pair + 1];
        ASSERT_TRUE (a.isValid() && b.isValid()) << pair;
        EXPECT_EQ (a.getWidth(), 320);
        EXPECT_EQ (a.getHeight(), 180);
        const auto shown = compareStills (a, b);
        EXPECT_EQ (shown.differing, 0) << pair;
        EXPECT_GT (shown.colours, 50u) << pair;
    }
}

namespace
{
// 1024 world points: a quarter on and beside the road, a quarter in and around paterae, a quarter
// along the lava flows and a quarter on the plain away from the road.
std::vector<std::array<double, 2>> groundPoints (const quor::QuorWorld& world)
{
    std::vector<std::array<double, 2>> points;
    const double length = quor::loopLength();
    for (int i = 0; i < 256; ++i)
    {
        const auto p = quor::offsetLoopPoint (length * i / 256.0, -12.0 + 24.0 * ((i * 37) % 256) / 256.0);
        points.push_back ({ p.x, p.z });
    }
    for (int i = 0; i < 256; ++i)
    {
        const auto& patera = world.paterae[static_cast<std::size_t> (i) % world.paterae.size()];
        const double a = 2.399963 * i, r = patera.outerRadius * 1.1 * ((i * 53) % 256) / 256.0;
        points.push_back ({ patera.x + r * std::cos (a), patera.z + r * std::sin (a) });
    }
    std::vector<quor::FlowPoint> along;
    for (const auto& flow : world.lavaFlows)
        along.insert (along.end(), flow.points.begin(), flow.points.end());
    for (int i = 0; i < 256; ++i)
    {
        const auto& f = along[static_cast<std::size_t> (i * 7919) % along.size()];
        points.push_back ({ f.x + f.width * ((i % 5) - 2) * 0.5, f.z + f.width * ((i % 3) - 1) * 0.5 });
    }
    for (int i = 0; i < 256; ++i)
    {
        const auto p = quor::offsetLoopPoint (length * (i + 0.5) / 256.0, (i % 2 == 0 ? 1.0 : -1.0) * (80.0 + 300.0 * ((i * 97) % 256) / 256.0));
        points.push_back ({ p.x, p.z });
    }
    return points;
}
} // namespace

// The ground's height the shaders compute (common.glsl's floorH) written into an R32F target at 1024
// points, against the CPU's ground height on which the world places everything.
TEST (QuorRenderer, theGroundHeightOnTheGpuIsTheCpusOverRoadPateraeFlowsAndPlain)
{
    GlHost host;
    QuorDrive drive { quor::Art {} };
    auto& gl = drive.renderer();
    quor::SceneFrame frame;
    std::vector<std::array<double, 2>> points;
    std::vector<float> heights (1024, -999.0f);
    std::string error;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        if (! drive.buildGl())
            return;
        drive.pose (1, false);
        quor::buildSceneFrame (frame, drive.scene());
        const auto& v = frame.values;
        points = groundPoints (drive.scene());
        std::vector<float> relative;
        for (const auto& p : points)
            relative.insert (relative.end(), { static_cast<float> (p[0] - v.origin[0]), static_cast<float> (p[1] - v.origin[1]) });
        const std::string vertex = "#version 150\nvoid main() {\n"
                                   "    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);\n"
                                   "    gl_Position = vec4(p, 0.0, 1.0);\n}\n";
        const std::string fragment = "#version 150\n" + tallowby::loadShader ("quor/vtex.glsl") + tallowby::loadShader ("quor/common.glsl")
                                     + "uniform sampler2D uPoints;\nout vec4 result;\nvoid main() {\n"
                                       "    vec2 pr = texelFetch(uPoints, ivec2(gl_FragCoord.xy), 0).rg;\n"
                                       "    result = vec4(floorH(pr), 0.0, 0.0, 1.0);\n}\n";
        const GLuint program = tallowby::buildProgram (vertex, fragment, error);
        if (program == 0)
            return;
        GLuint pointTexture = 0, target = 0, framebuffer = 0, buffer = 0;
        glGenTextures (1, &pointTexture);
        glActiveTexture (GL_TEXTURE4);
        glBindTexture (GL_TEXTURE_2D, pointTexture);
        glTexImage2D (GL_TEXTURE_2D, 0, GL_RG32F, 32, 32, 0, GL_RG, GL_FLOAT, relative.data());
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glActiveTexture (GL_TEXTURE0);
        glBindTexture (GL_TEXTURE_2D, gl.worldTextures[QuorGl::baseTexture]);
        glActiveTexture (GL_TEXTURE7);
        glBindTexture (GL_TEXTURE_2D, gl.worldTextures[QuorGl::roadTexture]);
        glActiveTexture (GL_TEXTURE5);
        glBindTexture (GL_TEXTURE_2D, gl.worldTextures[QuorGl::featureTexture]);
        glGenTextures (1, &target);
        glActiveTexture (GL_TEXTURE6);
        glBindTexture (GL_TEXTURE_2D, target);
        glTexImage2D (GL_TEXTURE_2D, 0, GL_R32F, 32, 32, 0, GL_RED, GL_FLOAT, nullptr);
        glGenFramebuffers (1, &framebuffer);
        glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        const auto vertexArray = tallowby::zeroVertexArray (buffer);
        glViewport (0, 0, 32, 32);
        glDisable (GL_DEPTH_TEST);
        glDisable (GL_BLEND);
        glUseProgram (program);
        const auto at = [program] (const char* name) { return glGetUniformLocation (program, name); };
        glUniform1i (at ("uPoints"), 4);
        glUniform1i (at ("uBase"), 0);
        glUniform1i (at ("uRoad"), 7);
        glUniform1i (at ("uFeat"), 5);
        for (int layer = 0; layer < 3; ++layer)
        {
            const char* names[3] = { "uOff0", "uOff1", "uOff2" };
            glUniform2f (at (names[layer]), static_cast<float> (v.layerOffsets[static_cast<std::size_t> (layer)][0]),
                         static_cast<float> (v.layerOffsets[static_cast<std::size_t> (layer)][1]));
        }
        glUniform2f (at ("uRoadOrg"), static_cast<float> (quor::roadMapCornerX - v.origin[0]), static_cast<float> (quor::roadMapCornerZ - v.origin[1]));
        glUniform2f (at ("uFeatOrg"), static_cast<float> (quor::featureCornerX - v.origin[0]), static_cast<float> (quor::featureCornerZ - v.origin[1]));
        glUniform4fv (at ("uCaldA[0]"), 12, v.calderaA[0].data());
        glUniform4fv (at ("uCaldB[0]"), 12, v.calderaB[0].data());
        glUniform4fv (at ("uCaldC[0]"), 12, v.calderaC[0].data());
        glUniform1i (at ("uCaldN"), v.calderaCount);
        glBindVertexArray (vertexArray);
        glDrawArrays (GL_TRIANGLES, 0, 3);
        glReadPixels (0, 0, 32, 32, GL_RED, GL_FLOAT, heights.data());
        glDeleteVertexArrays (1, &vertexArray);
        glDeleteBuffers (1, &buffer);
        glDeleteFramebuffers (1, &framebuffer);
        glDeleteTextures (1, &target);
        glDeleteTextures (1, &pointTexture);
        glDeleteProgram (program);
        drive.releaseGl();
        tallowby::resetGlState();
    },
                                     jobWait));
    ASSERT_EQ (error, "");
    ASSERT_EQ (points.size(), 1024u);
    const auto& world = drive.scene();
    const auto& v = frame.values;
    double worst = 0.0;
    int compared = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        // The point as the GPU saw it: its relative position in single precision.
        const double x = v.origin[0] + static_cast<float> (points[i][0] - v.origin[0]);
        const double z = v.origin[1] + static_cast<float> (points[i][1] - v.origin[1]);
        const double expected = quor::groundHeight (world, x, z);
        // Terrace edges and patera walls, where the ground climbs more than a metre over 25 cm, are
        // left out: there a texture coordinate's last bit moves the height by centimetres.
        const double slope = std::max (std::abs (quor::groundHeight (world, x + 0.25, z) - expected), std::abs (quor::groundHeight (world, x, z + 0.25) - expected));
        if (slope > 0.25)
            continue;
        ++compared;
        worst = std::max (worst, std::abs (heights[i] - expected));
        // llvmpipe weighs a bilinear fetch with 8-bit fractions: the worst point measured 0.065 m off
        // (of a 26 m swell over 9.4 m texels); a wrong layer, offset or formula moves metres.
        EXPECT_NEAR (heights[i], expected, 0.1) << "point " << i << " at " << x << ", " << z;
    }
    EXPECT_GT (compared, 900);
    RecordProperty ("worstMetres", std::to_string (worst));
    std::cout << "worst ground height difference: " << worst << " m over " << compared << " points\n";
}

namespace
{
// A find's model: one triangle per index triple, `triangles` of them over three vertices.
std::vector<std::uint8_t> findModel (int triangles, bool short_)
{
    std::vector<std::uint8_t> bytes { 'V', 'B', 'M', 'E', 'S', 'H', '1', 0 };
    const auto put = [&bytes] (const void* data, std::size_t size) {
        const auto* b = static_cast<const std::uint8_t*> (data);
        bytes.insert (bytes.end(), b, b + size);
    };
    const std::uint32_t counts[2] = { 3, static_cast<std::uint32_t> (3 * triangles) };
    put (counts, sizeof counts);
    for (int v = 0; v < 3; ++v)
    {
        const float floats[8] = { v == 1 ? 2.0f : 0.0f, 0.0f, v == 2 ? 3.0f : 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f };
        put (floats, sizeof floats);
        const std::uint8_t tail[8] = { 200, 180, 90, 0, 0, 0, 0, 0 };
        put (tail, sizeof tail);
    }
    for (int i = 0; i < 3 * triangles; ++i)
    {
        const std::uint32_t index = static_cast<std::uint32_t> (i % 3);
        put (&index, sizeof index);
    }
    if (short_)
        bytes.pop_back();
    return bytes;
}
} // namespace

TEST (QuorRenderer, theFindsReplaceTheirKindsModelAndTheTubebaseSizesTheSkylight)
{
    GlHost host;
    quor::Art art;
    art.finds = [] { return std::vector<std::string> { "crater3d/x", "TUBEBASE3d/x", "rover3d/a", "rover3d/b", "mast3d/short" }; };
    art.findText = [] (const std::string& path) { return path == "TUBEBASE3d/x.txt" ? std::string ("Skylight tube, PIT: 14 m across") : std::string(); };
    art.findBytes = [] (const std::string& path) {
        if (path == "rover3d/a.mesh")
            return findModel (1, false);
        if (path == "rover3d/b.mesh" || path == "crater3d/x.mesh")
            return findModel (2, false);
        if (path == "mast3d/short.mesh")
            return findModel (1, true);
        return std::vector<std::uint8_t> {};
    };
    QuorDrive drive { std::move (art) };
    drive.setDriveKnob (1.0);
    auto& gl = drive.renderer();
    bool built = false;
    std::map<int, int> finds;
    GLenum error = GL_NO_ERROR;
    std::array<int, 2> countersBefore {}, countersAfter {};
    bool shadowedBefore = false, shadowedAfter = true;
    ASSERT_TRUE (host.runOnGlThread ([&] {
        built = drive.buildGl();
        if (! built)
            return;
        for (const auto& [kind, mesh] : gl.findMeshes)
            finds[kind] = mesh.indexCount;
        drive.pose (1, false);
        for (int frame = 0; frame < 2; ++frame)
            drive.render (96, 54, 0, 0, 0, 1.0f);
        shadowedBefore = gl.lastShadowsOn;
        // A shadow map that is not complete turns shadows off and stops the cascades' counters.
        countersBefore = { gl.cascades.nearFrames, gl.cascades.farFrames };
        gl.farShadow.complete = false;
        drive.render (96, 54, 0, 0, 0, 1.0f);
        shadowedAfter = gl.lastShadowsOn;
        countersAfter = { gl.cascades.nearFrames, gl.cascades.farFrames };
        error = glGetError();
        drive.releaseGl();
        tallowby::resetGlState();
    },
                                     jobWait));
    ASSERT_TRUE (built) << drive.glError();
    EXPECT_EQ (finds, (std::map<int, int> { { 5, 6 } })); // the later rover; the short mast and the crater are skipped
    const auto& paterae = drive.scene().paterae;
    const auto skylight = std::find_if (paterae.begin(), paterae.end(), [] (const quor::Patera& p) { return p.skylight; });
    ASSERT_NE (skylight, paterae.end());
    EXPECT_DOUBLE_EQ (skylight->floorRadius + skylight->wallWidth, 14.0);
    EXPECT_DOUBLE_EQ (skylight->outerRadius, 19.0);
    EXPECT_EQ (error, static_cast<GLenum> (GL_NO_ERROR));
    EXPECT_TRUE (shadowedBefore);
    EXPECT_FALSE (shadowedAfter);
    EXPECT_EQ (countersBefore, countersAfter);
}
