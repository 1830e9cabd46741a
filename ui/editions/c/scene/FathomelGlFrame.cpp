// One frame of the sea floor on the GPU: the render targets at the render scale, the quality rungs
// and their fades, the frame's timing, and the passes of a drawing (cover, floor, rocks, worms,
// flora, water, the visitor, jellies, marine snow, the post pass and the dashboard's composite).
#include "editions/c/scene/FathomelGl.h"

#include "windscreen/SceneClock.h"
#include "windscreen/SceneMath.h"
#include "windscreen/WorldSteps.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace kestruneamp::fathomel
{
using namespace juce::gl;

namespace
{
using V3 = std::array<double, 3>;
constexpr int rockVertices = 480;
constexpr int particles = 2200, particlesKept = 1100;

// Uniforms are looked up by name at every use.
void uniform1i (GLuint program, const char* name, int v)
{
    glUniform1i (glGetUniformLocation (program, name), v);
}

void uniform1f (GLuint program, const char* name, double v)
{
    glUniform1f (glGetUniformLocation (program, name), static_cast<float> (v));
}

void uniform2f (GLuint program, const char* name, double x, double y)
{
    glUniform2f (glGetUniformLocation (program, name), static_cast<float> (x), static_cast<float> (y));
}

void uniform2f (GLuint program, const char* name, const std::array<float, 2>& v)
{
    glUniform2f (glGetUniformLocation (program, name), v[0], v[1]);
}

void uniform3f (GLuint program, const char* name, const V3& v)
{
    glUniform3f (glGetUniformLocation (program, name), static_cast<float> (v[0]), static_cast<float> (v[1]), static_cast<float> (v[2]));
}

void uniform4f (GLuint program, const char* name, const std::array<double, 4>& v)
{
    glUniform4f (glGetUniformLocation (program, name), static_cast<float> (v[0]), static_cast<float> (v[1]), static_cast<float> (v[2]),
                 static_cast<float> (v[3]));
}

double fract (double v)
{
    return v - std::floor (v);
}

// The fractional parts of the camera cell divided by a length, from doubles.
std::array<float, 2> cellOffset (double cx, double cz, double length)
{
    return { static_cast<float> (fract (cx / length)), static_cast<float> (fract (cz / length)) };
}

V3 combine (double a, const V3& x, double b, const V3& y, double c, const V3& z)
{
    return { a * x[0] + b * y[0] + c * z[0], a * x[1] + b * y[1] + c * z[1], a * x[2] + b * y[2] + c * z[2] };
}

V3 unit (const V3& v)
{
    const double l = std::sqrt (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return l > 0.0 ? V3 { v[0] / l, v[1] / l, v[2] / l } : v;
}

// The light's direction and a basis of the plane across it, made once.
struct LightBasis
{
    V3 light, a, b;
};

const LightBasis& lightBasis()
{
    static const LightBasis basis = [] {
        const V3 l = unit ({ 0.45, 0.8, -0.35 });
        const V3 a = unit ({ l[1], -l[0], 0.0 });
        const V3 b { l[1] * a[2] - l[2] * a[1], l[2] * a[0] - l[0] * a[2], l[0] * a[1] - l[1] * a[0] };
        return LightBasis { l, a, b };
    }();
    return basis;
}

void bindTexture (int unitIndex, GLuint texture)
{
    glActiveTexture (static_cast<GLenum> (GL_TEXTURE0 + unitIndex));
    glBindTexture (GL_TEXTURE_2D, texture);
}

// Moves v towards 0 or 1 by at most step.
void fadeTowards (double& v, bool up, double step)
{
    v = up ? std::min (1.0, v + step) : std::max (0.0, v - step);
}
} // namespace

bool FathomelGl::ensureTarget (Target& target, int width, int height, bool depthTexture, bool renderbuffer)
{
    if (target.framebuffer != 0 && target.width == width && target.height == height)
        return true;
    if (target.framebuffer == 0)
    {
        glGenFramebuffers (1, &target.framebuffer);
        if (renderbuffer)
            glGenRenderbuffers (1, &target.colour);
        else
            glGenTextures (1, &target.colour);
        if (depthTexture)
            glGenTextures (1, &target.depth);
    }
    glBindFramebuffer (GL_FRAMEBUFFER, target.framebuffer);
    if (renderbuffer)
    {
        glBindRenderbuffer (GL_RENDERBUFFER, target.colour);
        glRenderbufferStorage (GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer (GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.colour);
    }
    else
    {
        glBindTexture (GL_TEXTURE_2D, target.colour);
        glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        textureParameters (GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.colour, 0);
    }
    if (depthTexture)
    {
        // Sampled as a value by the post pass: no compare mode.
        glBindTexture (GL_TEXTURE_2D, target.depth);
        glTexImage2D (GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        textureParameters (GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        glFramebufferTexture2D (GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, target.depth, 0);
    }
    glBindTexture (GL_TEXTURE_2D, 0);
    const bool complete = glCheckFramebufferStatus (GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    target.width = complete ? width : 0;
    target.height = complete ? height : 0;
    return complete;
}

void FathomelGl::noteFrameTime (double ms)
{
    frameMs = frameMs < 0.0 ? ms : frameMs + 0.1 * (ms - frameMs);
}

void FathomelGl::beginTiming (bool& queryBegun, bool& cpuTimed)
{
    queryBegun = cpuTimed = false;
    if (timer.enabled)
        queryBegun = timer.begin ([this] (double ms) { noteFrameTime (ms); });
    else if (frameCounter % 60 == 0)
    {
        glFinish();
        stampMs = 1000.0 * tallowby::monotonicSeconds();
        cpuTimed = true;
    }
    ++frameCounter;
}

void FathomelGl::frame (int w, int h, GLuint targetFramebuffer, int x, int y, double scale)
{
    if (w <= 0 || h <= 0 || ! built())
        return;
    const int sw = std::max (2, static_cast<int> (std::floor (w * scale + 0.5)));
    const int sh = std::max (2, static_cast<int> (std::floor (h * scale + 0.5)));
    const auto fail = [targetFramebuffer] { glBindFramebuffer (GL_FRAMEBUFFER, targetFramebuffer); };
    if (! ensureTarget (sceneTarget, sw, sh, true, false) || ! ensureTarget (outputTarget, w, h, false, true))
        return fail();

    const double now = clockMs ? clockMs() : 1000.0 * tallowby::monotonicSeconds();
    const double step = havePreviousFrame ? std::max (0.0, (now - previousFrameMs) / 1000.0) / 1.5 : 1.0;
    rung = scale > 0.99 ? 0 : scale > 0.74 ? 1
                                           : 2;
    fadeTowards (upperBlend, rung >= 1, step);
    fadeTowards (lowerBlend, rung == 2, step);
    havePreviousFrame = true;
    previousFrameMs = now;

    if (scale <= 0.99 && ! ensureTarget (postTarget, sw, sh, false, false))
        return fail();

    bool queryBegun = false, cpuTimed = false;
    beginTiming (queryBegun, cpuTimed);
    for (int pass = 0; pass < passes; ++pass)
        render (sw, sh, w, h);
    if (queryBegun)
        glEndQuery (GL_TIME_ELAPSED);
    else if (cpuTimed)
    {
        glFinish();
        noteFrameTime (1000.0 * tallowby::monotonicSeconds() - stampMs);
    }

    glBindFramebuffer (GL_READ_FRAMEBUFFER, outputTarget.framebuffer);
    glBindFramebuffer (GL_DRAW_FRAMEBUFFER, targetFramebuffer);
    glBlitFramebuffer (0, 0, w, h, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer (GL_FRAMEBUFFER, targetFramebuffer);
}

bool FathomelGl::maskOn (int sceneWidth, int sceneHeight) const
{
    if (! live || dashboardTexture == 0 || seaTexture == 0 || coverVertexCount <= 0)
        return false;
    const double reach = std::max (static_cast<double> (panelMask.pictureWidth) / sceneWidth, static_cast<double> (panelMask.pictureHeight) / sceneHeight);
    return 2.0 * reach + 2.0 <= panelMask.coveredReach;
}

void FathomelGl::setCommonUniforms (GLuint program) const
{
    uniform1i (program, "uHeight", 0);
    uniform2f (program, "uCamCell", values.cellX, values.cellZ);
    uniform2f (program, "uCamFrac", values.fracX, values.fracZ);
    uniform2f (program, "uOff0", values.off0);
    uniform2f (program, "uOff1", values.off1);
    uniform2f (program, "uOff2", values.off2);
    glUniformMatrix4fv (glGetUniformLocation (program, "uViewProj"), 1, GL_FALSE, viewProjection.data());
}

void FathomelGl::setLightUniforms (GLuint program) const
{
    const auto& basis = lightBasis();
    uniform1i (program, "uCaustic", 2);
    uniform3f (program, "uLight", basis.light);
    uniform3f (program, "uShaftA", basis.a);
    uniform3f (program, "uShaftB", basis.b);
    uniform3f (program, "uFogLevel", { 0.06, 0.40, 0.44 });
    uniform3f (program, "uFogDeep", { 0.02, 0.07, 0.16 });
    uniform3f (program, "uFogUp", { 0.46, 0.84, 0.80 });
    uniform3f (program, "uSunGlow", { 0.65, 0.55, 0.35 });
    uniform3f (program, "uShaftCol", { 0.55, 0.85, 0.80 });
    uniform1f (program, "uFogK", 1.0 / 26.0);
    uniform1f (program, "uTime", world.clock);
    uniform1f (program, "uCauGain", world.causticGain);
    uniform2f (program, "uCauOff1", values.cauOff1);
    uniform2f (program, "uCauOff2", values.cauOff2);
    uniform2f (program, "uCauOffW", values.cauOffW);
    uniform2f (program, "uShaftOff1", values.shaftOff1);
    uniform2f (program, "uShaftOff2", values.shaftOff2);
    uniform1f (program, "uRayDrift", values.rayDrift);
    uniform1f (program, "uRayDrift2", values.rayDrift2);
    uniform3f (program, "uCamRel", { values.fracX, world.altitude, values.fracZ });
    uniform3f (program, "uLampPos0", values.lamp0);
    uniform3f (program, "uLampPos1", values.lamp1);
    uniform3f (program, "uLampDir", values.lampDirection);
    uniform1f (program, "uLampOn", 1.0);
    uniform2f (program, "uHitT", std::min (world.attackAge, 10000.0), world.attackStrength);
}

GLuint FathomelGl::useSceneProgram (int index) const
{
    const GLuint program = programs[static_cast<std::size_t> (index)];
    glUseProgram (program);
    setCommonUniforms (program);
    setLightUniforms (program);
    return program;
}

void FathomelGl::setMaskScale (GLuint program) const
{
    const bool hasMask = panelMask.columns > 0;
    uniform2f (program, "uMaskScale", hasMask ? static_cast<double> (panelMask.pictureWidth) / panelMask.blockSize : 1.0,
               hasMask ? static_cast<double> (panelMask.pictureHeight) / panelMask.blockSize : 1.0);
}

void FathomelGl::setPanelUniforms (GLuint program) const
{
    setLightUniforms (program);
    uniform1i (program, "uDash", 5);
    uniform1i (program, "uSea", 6);
    uniform1i (program, "uMask", 7);
    uniform1i (program, "uPost", 3);
    setMaskScale (program);
    uniform1f (program, "uFlat", upperBlend);
    uniform2f (program, "uCauScale", 6.0, 3.4);
    const double d = 0.08 * world.odometer;
    uniform2f (program, "uPanelOff1", fract (d / 2.1), fract (0.37 * d / 2.1));
    uniform2f (program, "uPanelOff2", fract (-0.6 * d / 1.44), fract (0.8 * d / 1.44));
    uniform2f (program, "uPanelOffW", fract (d / 19.0), fract (0.5 * d / 19.0));
}

void FathomelGl::multiDraw (GLuint array, const std::vector<int>& firsts, const std::vector<int>& counts)
{
    if (firsts.empty())
        return;
    static_assert (sizeof (std::int64_t) == sizeof (const void*), "the byte offsets are handed over as pointers");
    drawOffsets.resize (firsts.size());
    for (std::size_t i = 0; i < firsts.size(); ++i)
        drawOffsets[i] = static_cast<std::int64_t> (firsts[i]) * 4;
    glBindVertexArray (array);
    glMultiDrawElements (GL_TRIANGLES, counts.data(), GL_UNSIGNED_INT, reinterpret_cast<const void* const*> (drawOffsets.data()),
                         static_cast<GLsizei> (firsts.size()));
}

void FathomelGl::drawFloor()
{
    const GLuint program = useSceneProgram (floorProgram);
    uniform1i (program, "uDetail", 1);
    uniform2f (program, "uDetOff0", values.detOff0);
    uniform2f (program, "uDetOff1", values.detOff1);
    uniform1f (program, "uCellSize", 1.5);
    const auto lists = buildFloorLists();
    uniform2f (program, "uLvlOrigin", lists.levelOrigin[0], lists.levelOrigin[1]);
    uniform2f (program, "uMorph", lists.morph[0], lists.morph[1]);
    if (! tallowby::worldGoesOn())
        return;
    multiDraw (fineArray, fineFirsts, fineCounts);
    if (! tallowby::worldGoesOn())
        return;
    multiDraw (coarseArray, coarseFirsts, coarseCounts);
}

void FathomelGl::drawParticles()
{
    const GLuint program = useSceneProgram (particleProgram);
    uniform3f (program, "uCamR", values.right);
    uniform3f (program, "uCamU", values.up);
    uniform1f (program, "uAmount", 1.0);
    uniform1f (program, "uSizeK", 0.075);
    uniform3f (program, "uBox", { 44.0, 22.0, 44.0 });
    uniform3f (program, "uWrapOff", { fract (world.x / 44.0), fract (world.altitude / 22.0), fract (world.z / 44.0) });
    uniform3f (program, "uFlowAcc", { world.phases[0], world.phases[1], world.phases[2] });
    uniform2f (program, "uThin", static_cast<double> (particlesKept), 1.0 - lowerBlend);
    glBindVertexArray (zeroArray);
    if (! tallowby::worldGoesOn())
        return;
    glDrawArrays (GL_TRIANGLES, 0, 6 * (lowerBlend >= 1.0 ? particlesKept : particles));
}

void FathomelGl::drawVisitor()
{
    const auto sprite = visitorSprite (atlasTexture != 0);
    if (! sprite.shown)
        return;
    bindTexture (5, atlasTexture);
    GLuint program = useSceneProgram (spriteProgram);
    uniform1i (program, "uAtlas", 5);
    uniform1f (program, "uLightK", 1.35);
    uniform1f (program, "uFade", sprite.fade);
    uniform3f (program, "uCenter", sprite.centre);
    uniform3f (program, "uAxisA", sprite.axisA);
    uniform3f (program, "uAxisB", sprite.axisB);
    uniform4f (program, "uRect0", sprite.rect0);
    uniform4f (program, "uRect1", sprite.rect1);
    uniform1f (program, "uMix", sprite.mix);
    glBindVertexArray (zeroArray);
    if (! tallowby::worldGoesOn())
        return;
    glDrawArrays (GL_TRIANGLES, 0, 6);

    program = useSceneProgram (glowProgram);
    glBlendFunc (GL_ONE, GL_ONE);
    std::array<Glow, 2> glows;
    for (const auto& [cell, weight] : { std::pair { sprite.cell0, 1.0 - sprite.mix }, std::pair { sprite.cell1, sprite.mix } })
        for (const auto& lamp : sprites.cells[static_cast<std::size_t> (cell)])
        {
            const int count = lampGlows (sprite, lamp, weight, glows);
            for (int g = 0; g < count; ++g)
            {
                const auto& glow = glows[static_cast<std::size_t> (g)];
                uniform1f (program, "uMode", glow.mode);
                uniform3f (program, "uCenter", glow.centre);
                uniform3f (program, "uAxisA", glow.axisA);
                uniform3f (program, "uAxisB", glow.axisB);
                uniform3f (program, "uColor", glow.colour);
                if (! tallowby::worldGoesOn())
                    return;
                glDrawArrays (GL_TRIANGLES, 0, 6);
            }
        }
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    bindTexture (5, 0);
}

void FathomelGl::render (int sw, int sh, int w, int h)
{
    // 1. The frame's constants.
    auto& v = values;
    v.cellX = std::floor (world.x);
    v.cellZ = std::floor (world.z);
    v.fracX = world.x - v.cellX;
    v.fracZ = world.z - v.cellZ;
    const double psi = world.heading, theta = world.pitch;
    v.right = { tallowby::cos (psi), 0.0, tallowby::sin (psi) };
    v.up = { -tallowby::sin (psi) * tallowby::sin (theta), tallowby::cos (theta), tallowby::cos (psi) * tallowby::sin (theta) };
    v.forward = { tallowby::sin (psi) * tallowby::cos (theta), tallowby::sin (theta), -tallowby::cos (psi) * tallowby::cos (theta) };
    v.tanH = halfAngleTangent;
    v.tanV = halfAngleTangent * sh / sw;
    v.off0 = cellOffset (v.cellX, v.cellZ, 420.0);
    v.off1 = cellOffset (v.cellX, v.cellZ, 96.0);
    v.off2 = cellOffset (v.cellX, v.cellZ, 27.0);
    v.detOff0 = cellOffset (v.cellX, v.cellZ, 2.6);
    v.detOff1 = cellOffset (v.cellX, v.cellZ, 0.7);
    v.cauOff1 = cellOffset (v.cellX, v.cellZ, 2.1);
    v.cauOff2 = cellOffset (v.cellX, v.cellZ, 1.44);
    v.cauOffW = cellOffset (v.cellX, v.cellZ, 19.0);
    const auto& basis = lightBasis();
    const double a = basis.a[0] * v.cellX + basis.a[2] * v.cellZ, b = basis.b[0] * v.cellX + basis.b[2] * v.cellZ;
    v.shaftOff1 = { static_cast<float> (fract (a / 16.0)), static_cast<float> (fract (b / 16.0)) };
    v.shaftOff2 = { static_cast<float> (fract (a / 6.5)), static_cast<float> (fract (b / 6.5)) };
    const double r = basis.a[0] * world.x + basis.a[2] * world.z + 0.4 * (basis.b[0] * world.x + basis.b[2] * world.z);
    v.rayDrift = static_cast<float> (fract (r / 60.0));
    v.rayDrift2 = static_cast<float> (fract (r / 120.0));
    v.lamp0 = combine (0.55, v.up, -1.3, v.right, 1.06, v.forward);
    v.lamp1 = combine (0.55, v.up, 1.3, v.right, 1.06, v.forward);
    v.lampDirection = unit (combine (1.0, v.forward, -0.45, v.up, 0.0, v.right));
    v.maskOn = maskOn (sw, sh);
    v.over = rung >= 1 && postTarget.framebuffer != 0 && postTarget.width > 0;
    frameView (sw, sh, v.maskOn ? bottomBand : -1.0);

    // 2. Jellies and the placed kinds' cells.
    jelliesPacked = moveJellies();
    for (int kind = 0; kind < placedKindCount; ++kind)
        listCells (kind);

    // 3. Uploads into buffers of fixed size.
    glBindBuffer (GL_ARRAY_BUFFER, jellyInstanceBuffer);
    glBufferData (GL_ARRAY_BUFFER, static_cast<GLsizeiptr> (jellyInstances.size() * sizeof (float)), nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData (GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr> (jelliesPacked) * jellyFloats * 4, jellyInstances.data());
    glBindBuffer (GL_ARRAY_BUFFER, cellBuffer);
    glBufferData (GL_ARRAY_BUFFER, static_cast<GLsizeiptr> (cellCapacity) * 8, nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData (GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr> (cellList.size() * sizeof (Cell)), cellList.data());

    // 4. The scene pass.
    glBindFramebuffer (GL_FRAMEBUFFER, sceneTarget.framebuffer);
    glViewport (0, 0, sw, sh);
    glDisable (GL_BLEND);
    glEnable (GL_DEPTH_TEST);
    glDepthFunc (GL_LEQUAL);
    glDisable (GL_CULL_FACE);
    glDepthMask (GL_TRUE);
    glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // 5. The cover fills the depth under the dashboard's opaque blocks.
    if (v.maskOn)
    {
        glUseProgram (programs[coverProgram]);
        glBindVertexArray (coverArray);
        glColorMask (GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthFunc (GL_ALWAYS);
        if (! tallowby::worldGoesOn())
            return;
        glDrawArrays (GL_TRIANGLES, 0, coverVertexCount);
        glColorMask (GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthFunc (GL_LEQUAL);
    }

    // 6. - 11. The world's textures, the floor first at the top rung, the placed kinds, else the floor last.
    bindTexture (0, heightTexture);
    bindTexture (1, detailTexture);
    bindTexture (2, causticTexture);
    if (rung == 0)
        drawFloor();

    const auto pointCells = [this] (GLuint array, int kind) {
        glBindVertexArray (array);
        glBindBuffer (GL_ARRAY_BUFFER, cellBuffer);
        glVertexAttribIPointer (12, 2, GL_INT, 8, reinterpret_cast<const void*> (static_cast<std::size_t> (kindRanges[static_cast<std::size_t> (kind)].first) * 8));
    };
    const auto cellsOf = [this] (int kind) { return kindRanges[static_cast<std::size_t> (kind)].count; };
    const double thin = (1.0 - lowerBlend) * 250.0 + 40.0;
    GLuint program = useSceneProgram (rockProgram);
    for (const int kind : { 0, 1 })
    {
        if (cellsOf (kind) == 0)
            continue;
        const auto& placed = placedKinds[static_cast<std::size_t> (kind)];
        uniform1i (program, "uRockM", placed.modulus);
        uniform1f (program, "uRockCell", placed.cell);
        uniform1f (program, "uRockProb", placed.probability);
        uniform2f (program, "uRockSize", placed.smallest, placed.largest);
        uniform1f (program, "uTall", kind == 1 ? 1.0 : 0.0);
        pointCells (rockArray, kind);
        if (! tallowby::worldGoesOn())
            return;
        glDrawArraysInstanced (GL_TRIANGLES, 0, rockVertices, cellsOf (kind));
    }

    if (cellsOf (2) > 0)
    {
        program = useSceneProgram (wormProgram);
        uniform1i (program, "uWormM", placedKinds[2].modulus);
        uniform1f (program, "uWormCell", placedKinds[2].cell);
        uniform2f (program, "uThin", thin - 15.0, thin);
        pointCells (wormArray, 2);
        if (! tallowby::worldGoesOn())
            return;
        glDrawElementsInstanced (GL_TRIANGLES, wormIndexCount, GL_UNSIGNED_SHORT, nullptr, cellsOf (2));
    }

    program = useSceneProgram (floraProgram);
    uniform1f (program, "uSpeed", world.speed);
    uniform2f (program, "uThin", thin - 15.0, thin);
    for (int k = 0; k < floraKinds; ++k)
    {
        const int kind = firstFloraKind + k;
        if (cellsOf (kind) == 0)
            continue;
        const auto& placed = placedKinds[static_cast<std::size_t> (kind)];
        uniform1i (program, "uFloraM", static_cast<int> (std::lround (worldPeriod / placed.cell)));
        uniform1f (program, "uFloraCell", placed.cell);
        uniform1f (program, "uFloraKind", k);
        uniform1f (program, "uFloraDensity", placed.probability);
        uniform2f (program, "uFloraSize", placed.smallest, placed.largest);
        const auto& mesh = flora[static_cast<std::size_t> (k)];
        pointCells (mesh.array, kind);
        if (! tallowby::worldGoesOn())
            return;
        glDrawElementsInstanced (GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr, cellsOf (kind));
    }

    if (rung > 0)
        drawFloor();

    // 12. The water fills what nothing drew.
    program = programs[waterProgram];
    glUseProgram (program);
    setLightUniforms (program);
    const auto cameraUniforms = [this, &v] (GLuint p) {
        uniform3f (p, "uCamFwd", v.forward);
        uniform3f (p, "uCamRight", v.right);
        uniform3f (p, "uCamUp", v.up);
        uniform2f (p, "uTanHalf", v.tanH, v.tanV);
        uniform1f (p, "uShear", shear);
    };
    cameraUniforms (program);
    glBindVertexArray (zeroArray);
    if (! tallowby::worldGoesOn())
        return;
    glDrawArrays (GL_TRIANGLES, 0, 3);

    // 13. - 16. What is blended: the visitor, the jellies and the marine snow.
    glEnable (GL_BLEND);
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask (GL_FALSE);
    drawVisitor();
    if (jelliesPacked > 0)
    {
        for (const auto& [index, array, count] : { std::tuple { tendrilProgram, tendrilArray, tendrilIndexCount },
                                                   std::tuple { bellProgram, bellArray, bellIndexCount } })
        {
            program = useSceneProgram (index);
            uniform3f (program, "uCamR", v.right);
            uniform3f (program, "uCamU", v.up);
            glBindVertexArray (array);
            if (! tallowby::worldGoesOn())
                return;
            glDrawElementsInstanced (GL_TRIANGLES, count, GL_UNSIGNED_SHORT, nullptr, jelliesPacked);
        }
    }
    drawParticles();
    glDisable (GL_BLEND);
    glDepthMask (GL_TRUE);

    // 18. The post pass, into the post target (scaled up with the panel) or the output.
    if (v.over)
    {
        glBindFramebuffer (GL_FRAMEBUFFER, postTarget.framebuffer);
        glViewport (0, 0, sw, sh);
    }
    else
    {
        glBindFramebuffer (GL_FRAMEBUFFER, outputTarget.framebuffer);
        glViewport (0, 0, w, h);
    }
    glDisable (GL_DEPTH_TEST);
    bindTexture (7, maskTexture);
    bindTexture (3, sceneTarget.colour);
    bindTexture (4, sceneTarget.depth);
    program = programs[postProgram];
    glUseProgram (program);
    setLightUniforms (program);
    cameraUniforms (program);
    uniform1i (program, "uColour", 3);
    uniform1i (program, "uDepth", 4);
    uniform1f (program, "uNear", nearPlane);
    uniform1f (program, "uFar", farPlane);
    uniform1f (program, "uShaftGain", 3.3);
    uniform1i (program, "uMask", 7);
    setMaskScale (program);
    uniform1f (program, "uMaskOn", v.maskOn ? 1.0 : 0.0);
    glBindVertexArray (zeroArray);
    if (! tallowby::worldGoesOn())
        return;
    glDrawArrays (GL_TRIANGLES, 0, 3);
    bindTexture (3, 0);
    bindTexture (4, 0);

    // 19. The dashboard and the composite.
    const bool panel = live && dashboardTexture != 0 && seaTexture != 0;
    panelDrawn = programCount;
    if (v.over && ! panel)
    {
        glBindFramebuffer (GL_READ_FRAMEBUFFER, postTarget.framebuffer);
        glBindFramebuffer (GL_DRAW_FRAMEBUFFER, outputTarget.framebuffer);
        glBlitFramebuffer (0, 0, sw, sh, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer (GL_FRAMEBUFFER, outputTarget.framebuffer);
        glViewport (0, 0, w, h);
    }
    else if (panel)
    {
        bindTexture (5, dashboardTexture);
        bindTexture (6, seaTexture);
        if (v.over)
        {
            glBindFramebuffer (GL_FRAMEBUFFER, outputTarget.framebuffer);
            glViewport (0, 0, w, h);
            glClear (GL_COLOR_BUFFER_BIT);
            bindTexture (3, postTarget.colour);
            panelDrawn = upperBlend >= 1.0 ? flatPanelProgram : panelOverProgram;
        }
        else
        {
            glEnable (GL_BLEND);
            glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            panelDrawn = panelProgram;
        }
        program = programs[static_cast<std::size_t> (panelDrawn)];
        glUseProgram (program);
        setPanelUniforms (program);
        glBindVertexArray (zeroArray);
        if (! tallowby::worldGoesOn())
            return;
        glDrawArrays (GL_TRIANGLES, 0, 3);
        glDisable (GL_BLEND);
        bindTexture (3, 0);
    }
    for (const int unitIndex : { 5, 6, 7 })
        bindTexture (unitIndex, 0);
    glDepthMask (GL_TRUE);
    glBindVertexArray (0);
    glUseProgram (0);
    glActiveTexture (GL_TEXTURE0);
}
} // namespace kestruneamp::fathomel
