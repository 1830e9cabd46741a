// One frame of the world on the GPU: the render slot (the targets at the render scale, the ladder
// step, the GPU timing, the copy to the host) and the passes of a drawing (the shadow cascades, the
// opaque scene, the plume bodies and particles, the post pass and the snow).
#include "editions/b/world/QuorGl.h"

#include "editions/b/world/QuorVector.h"
#include "windscreen/GlProgram.h"
#include "windscreen/SceneClock.h"
#include "windscreen/WorldSteps.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::quor
{
using namespace juce::gl;

namespace
{
constexpr double levelCells[4] = { 1.6, 4.8, 14.4, 43.2 };
constexpr int levelCounts[4] = { 96, 96, 96, 112 };
constexpr double dialLeft = 0.049282296650717705, dialBottom = 0.6394261424017003, dialRight = 0.09330143540669857, dialTop = 0.5612114771519661;
// The post pass's exposure: the world's light is already scaled to the picture.
constexpr float exposure = 1.0f;

using Matrix = std::array<float, 16>;

void set1i (QuorGl::Program& p, const char* name, int v)
{
    glUniform1i (p.location (name), v);
}

void set1f (QuorGl::Program& p, const char* name, double v)
{
    glUniform1f (p.location (name), static_cast<float> (v));
}

void set2f (QuorGl::Program& p, const char* name, double x, double y)
{
    glUniform2f (p.location (name), static_cast<float> (x), static_cast<float> (y));
}

void set3f (QuorGl::Program& p, const char* name, const Vec3& v)
{
    glUniform3f (p.location (name), static_cast<float> (v[0]), static_cast<float> (v[1]), static_cast<float> (v[2]));
}

void set3f (QuorGl::Program& p, const char* name, const Float3& v)
{
    glUniform3f (p.location (name), v[0], v[1], v[2]);
}

void set4f (QuorGl::Program& p, const char* name, double x, double y, double z, double w)
{
    glUniform4f (p.location (name), static_cast<float> (x), static_cast<float> (y), static_cast<float> (z), static_cast<float> (w));
}

template <std::size_t N>
void set4fv (QuorGl::Program& p, const char* name, const std::array<Float4, N>& values)
{
    glUniform4fv (p.location (name), static_cast<GLsizei> (N), values[0].data());
}

void setMatrix (QuorGl::Program& p, const char* name, const Matrix& m)
{
    glUniformMatrix4fv (p.location (name), 1, GL_FALSE, m.data());
}

double fract (double v) noexcept
{
    return v - std::floor (v);
}

// Column-major product of two 4 × 4 matrices given row by row in doubles.
Matrix product (const double a[4][4], const double b[4][4]) noexcept
{
    Matrix m {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a[r][k] * b[k][c];
            m[static_cast<std::size_t> (c * 4 + r)] = static_cast<float> (sum);
        }
    return m;
}

void bindTexture (GLenum unit, GLuint texture)
{
    glActiveTexture (GL_TEXTURE0 + unit);
    glBindTexture (GL_TEXTURE_2D, texture);
}

// A target of a colour texture in the given format and a 24-bit depth renderbuffer, its names made
// on first use, its storage (re)made at the size; whether it is complete.
bool textureTarget (QuorGl::SceneTarget& t, int width, int height, GLint format, GLenum layout, GLenum type)
{
    if (t.framebuffer == 0)
    {
        glGenFramebuffers (1, &t.framebuffer);
        glGenTextures (1, &t.colour);
        glGenRenderbuffers (1, &t.depth);
    }
    glBindRenderbuffer (GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage (GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer (GL_RENDERBUFFER, 0);
    glBindTexture (GL_TEXTURE_2D, t.colour);
    glTexImage2D (GL_TEXTURE_2D, 0, format, width, height, 0, layout, type, nullptr);
    tallowby::textureParameters (GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
    glBindTexture (GL_TEXTURE_2D, 0);
    glBindFramebuffer (GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
    glFramebufferRenderbuffer (GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    return glCheckFramebufferStatus (GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

template <typename Value>
void upload (GLuint buffer, const Value* data, std::size_t bytes, std::size_t capacity)
{
    glBindBuffer (GL_ARRAY_BUFFER, buffer);
    glBufferSubData (GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr> (std::min (bytes, capacity)), data);
}
} // namespace

int viewSide (int side, double scale) noexcept
{
    return std::max (2, static_cast<int> (std::floor (side * scale + 0.5)));
}

int ladderStepOf (double scale) noexcept
{
    return scale > 0.99 ? 0 : scale > 0.74 ? 1
                                           : 2;
}

SceneBox sceneBoxOf (int w, int h, const GlassBounds* glass) noexcept
{
    if (glass == nullptr || ! glass->found)
        return { 0, 0, w, h };
    const auto even = [] (int v) { return std::max (0, v - (((v % 2) + 2) % 2)); };
    SceneBox box;
    box.x0 = even (static_cast<int> (std::floor (glass->x0 * w)) - 1);
    box.y0 = even (static_cast<int> (std::floor ((1.0 - glass->y1) * h)) - 1);
    box.x1 = std::min (w, static_cast<int> (std::ceil (glass->x1 * w)) + 1);
    box.y1 = std::min (h, static_cast<int> (std::ceil ((1.0 - glass->y0) * h)) + 1);
    box.x1 = std::max (box.x1, box.x0);
    box.y1 = std::max (box.y1, box.y0);
    return box;
}

std::array<double, 2> needleDirection (double reading) noexcept
{
    const double r = std::isnan (reading) ? 0.0 : std::clamp (reading, 0.0, 1.0);
    const double a = 3.6651914291880923 - 4.188790204786391 * r;
    return { std::cos (a), -std::sin (a) };
}

std::array<int, 4> partialRedrawRect (const GlassBounds& glass, int w, int h) noexcept
{
    const auto low = [] (double v) {
        const int f = static_cast<int> (std::floor (v));
        return f < 2 ? 0 : f - 1;
    };
    const int x0 = low (std::min (dialLeft, glass.x0) * w);
    const int y0 = low ((1.0 - std::max (dialBottom, glass.y1)) * h);
    const int x1 = std::min (static_cast<int> (std::ceil (std::max (dialRight, glass.x1) * w)) + 1, w);
    const int y1 = std::min (static_cast<int> (std::ceil ((1.0 - std::min (dialTop, glass.y0)) * h)) + 1, h);
    return { x0, y0, x1 - x0, y1 - y0 };
}

std::array<QuorGl::GroundLevel, 4> QuorGl::groundLevels (double cameraX, double cameraZ, double heading) noexcept
{
    std::array<GroundLevel, 4> levels {};
    const double ax = std::sin (heading) * 0.35, az = -std::cos (heading) * 0.35;
    for (std::size_t i = 0; i < levels.size(); ++i)
    {
        auto& l = levels[i];
        l.cell = levelCells[i];
        l.cells = levelCounts[i];
        l.coarse = 3.0 * l.cell;
        l.span = l.cells * l.cell;
        l.halfSpan = l.span / 2.0;
        l.centreX = cameraX + ax * l.halfSpan;
        l.centreZ = cameraZ + az * l.halfSpan;
        l.originX = std::floor ((l.centreX - l.halfSpan) / l.coarse) * l.coarse;
        l.originZ = std::floor ((l.centreZ - l.halfSpan) / l.coarse) * l.coarse;
    }
    return levels;
}

void QuorGl::setRepeat (int n) noexcept
{
    repeat = std::clamp (n, 1, 16);
}

void QuorGl::noteGpuTime (double ms) noexcept
{
    const auto m = static_cast<float> (ms);
    gpuTime = gpuTime < 0.0f ? m : gpuTime + 0.1f * (m - gpuTime);
}

bool QuorGl::ensureSceneTarget (int width, int height)
{
    auto& t = sceneTarget;
    if (t.framebuffer != 0 && t.width == width && t.height == height)
        return true;
    tallowby::drainGlErrors();
    if (floatColour && ! textureTarget (t, width, height, GL_R11F_G11F_B10F, GL_RGB, GL_HALF_FLOAT))
        floatColour = false;
    if (! floatColour && ! textureTarget (t, width, height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE))
    {
        tallowby::drainGlErrors();
        t.width = t.height = 0;
        viewWidth = viewHeight = 0;
        return false;
    }
    t.width = width;
    t.height = height;
    return true;
}

bool QuorGl::ensureOutputTarget (int width, int height)
{
    auto& t = outputTarget;
    if (t.framebuffer != 0 && t.width == width && t.height == height)
        return true;
    if (t.framebuffer == 0)
    {
        glGenFramebuffers (1, &t.framebuffer);
        glGenRenderbuffers (1, &t.colour);
    }
    glBindRenderbuffer (GL_RENDERBUFFER, t.colour);
    glRenderbufferStorage (GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer (GL_RENDERBUFFER, 0);
    glBindFramebuffer (GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferRenderbuffer (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colour);
    if (glCheckFramebufferStatus (GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        tallowby::drainGlErrors();
        t.width = t.height = 0;
        return false;
    }
    t.width = width;
    t.height = height;
    postDrawnWhole = false;
    return true;
}

bool QuorGl::ensureHalfTarget (int width, int height)
{
    auto& t = halfTarget;
    if (t.framebuffer != 0 && t.width == width && t.height == height)
        return true;
    const bool complete = textureTarget (t, width, height, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
    t.width = complete ? width : 0;
    t.height = complete ? height : 0;
    return complete;
}

void QuorGl::render (int w, int h, GLuint targetFramebuffer, int x, int y, double scale)
{
    if (w < 1 || h < 1 || ! built())
        return;
    viewWidth = viewSide (w, scale);
    viewHeight = viewSide (h, scale);
    const bool crop = live && dashboardTextures[0] != 0 && dashboardTextures[1] != 0 && glass.found;
    box = sceneBoxOf (viewWidth, viewHeight, crop ? &glass : nullptr);
    if (! ensureSceneTarget (box.width(), box.height()) || ! ensureOutputTarget (w, h))
    {
        glBindFramebuffer (GL_FRAMEBUFFER, targetFramebuffer);
        return;
    }

    ladderStep = ladderStepOf (scale);
    const double now = clockMs ? clockMs() : 1000.0 * tallowby::monotonicSeconds();
    const double allowance = haveLastTime ? std::max (0.0, (lastTime < 0.0 ? 0.0 : now - lastTime) * 0.001) / 1.5 : 1.0;
    const double goal = ladderStep == 2 ? 1.0 : 0.0;
    thinFactor += std::clamp (goal - thinFactor, -allowance, allowance);
    haveLastTime = true;
    lastTime = now;

    buildSceneFrame (sceneFrame, world);
    sceneFramePresent = true;

    bool queryBegun = false, measured = false;
    if (timer.enabled)
        queryBegun = timer.begin ([this] (double ms) { noteGpuTime (ms); });
    else if (frameNumber % 60 == 0)
    {
        glFinish();
        timingStart = clockMs ? clockMs() : 1000.0 * tallowby::monotonicSeconds();
        measured = true;
    }
    ++frameNumber;

    for (int pass = 0; pass < repeat; ++pass)
        drawFrame (viewWidth, viewHeight, w, h);

    if (queryBegun)
        glEndQuery (GL_TIME_ELAPSED);
    else if (measured)
    {
        glFinish();
        noteGpuTime ((clockMs ? clockMs() : 1000.0 * tallowby::monotonicSeconds()) - timingStart);
    }

    glBindFramebuffer (GL_READ_FRAMEBUFFER, outputTarget.framebuffer);
    glBindFramebuffer (GL_DRAW_FRAMEBUFFER, targetFramebuffer);
    glBlitFramebuffer (0, 0, w, h, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer (GL_FRAMEBUFFER, targetFramebuffer);
}

bool QuorGl::readPixels (std::vector<std::uint8_t>& rgba, int& width, int& height)
{
    if (outputTarget.framebuffer == 0 || outputTarget.width == 0)
        return false;
    rgba.resize (static_cast<std::size_t> (outputTarget.width) * static_cast<std::size_t> (outputTarget.height) * 4);
    glBindFramebuffer (GL_READ_FRAMEBUFFER, outputTarget.framebuffer);
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, outputTarget.width, outputTarget.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei (GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer (GL_READ_FRAMEBUFFER, 0);
    width = outputTarget.width;
    height = outputTarget.height;
    return true;
}

QuorGl::Program& QuorGl::useProgram (int index)
{
    auto& program = programs[static_cast<std::size_t> (index)];
    glUseProgram (program.name);
    applySharedUniforms (program, index);
    return program;
}

void QuorGl::applySharedUniforms (Program& p, int index)
{
    const SceneValues& s = frameRecord.values;
    const double cx = s.origin[0], cz = s.origin[1];
    set1i (p, "uBase", 0);
    set1i (p, "uRoad", 7);
    set1i (p, "uFeat", 5);
    set1i (p, "uSh0", 8);
    set1i (p, "uSh1", 9);
    set2f (p, "uCamCell", cx, cz);
    set2f (p, "uCamFrac", s.cameraFraction[0], s.cameraFraction[1]);
    set2f (p, "uOff0", s.layerOffsets[0][0], s.layerOffsets[0][1]);
    set2f (p, "uOff1", s.layerOffsets[1][0], s.layerOffsets[1][1]);
    set2f (p, "uOff2", s.layerOffsets[2][0], s.layerOffsets[2][1]);
    set3f (p, "uCamRel", s.cameraRelative);
    set1f (p, "uTime", s.time);
    set2f (p, "uLoopC", loopCentreX - cx, loopCentreZ - cz);
    set2f (p, "uRoadOrg", roadMapCornerX - cx, roadMapCornerZ - cz);
    set2f (p, "uFeatOrg", featureCornerX - cx, featureCornerZ - cz);
    set4fv (p, "uCaldA[0]", s.calderaA);
    set4fv (p, "uCaldB[0]", s.calderaB);
    set4fv (p, "uCaldC[0]", s.calderaC);
    set1i (p, "uCaldN", s.calderaCount);
    setMatrix (p, "uViewProj", frame.viewProjection);
    set3f (p, "uSun", s.sunDirection);
    set3f (p, "uSunCol", s.sunColour);
    set1f (p, "uSunK", s.sunVisible);
    set3f (p, "uJup", giantFrame().toCentre);
    set3f (p, "uJupShine", s.giantShine);
    set1f (p, "uDark", s.dark);
    set4f (p, "uTerm", s.terminator[0], s.terminator[1], s.terminator[2], s.terminator[3]);
    set3f (p, "uAirglow", s.airglow);
    set3f (p, "uJupSunCol", s.giantSunlitColour);
    set1f (p, "uFlat", s.flat);
    set1f (p, "uAir", s.air);
    set4fv (p, "uPL[0]", s.lavaLights);
    set4fv (p, "uPLC[0]", s.lavaLightColours);
    set1i (p, "uPLN", s.lavaLightCount);
    set4f (p, "uLamps", s.cameraFraction[0], s.cameraFraction[1], s.forward[0], s.forward[1]);
    set4fv (p, "uSL[0]", s.lamps);
    set1i (p, "uSLN", s.lampCount);
    set3f (p, "uSLC", s.lampColour);
    set4f (p, "uSLBox", s.lampBox[0], s.lampBox[1], s.lampBox[2], s.lampBox[3]);
    set2f (p, "uHitT", s.hitAge, world.hitStrength);
    setMatrix (p, "uShM0", nearCascade.lookup);
    setMatrix (p, "uShM1", farCascade.lookup);
    set4f (p, "uShK", nearCascade.texelSize * 1.5, farCascade.texelSize, 0.08 / (2.0 * std::max (nearCascade.depthHalfRange, 1.0)),
           0.6 / (2.0 * std::max (farCascade.depthHalfRange, 1.0)));
    set1f (p, "uShOn", frame.shadowsOn ? 1.0 : 0.0);
    set1f (p, "uPxAng", frame.pixelAngle);
    set1f (p, "uShadowPass", 0.0);
    const bool groundLit = index == meshProgram || index == hardwareProgram || index == rockProgram || index == nearGroundProgram || index == groundProgram
                           || index == farGroundProgram;
    if (groundLit)
    {
        set3f (p, "uSun", s.keyDirection);
        set3f (p, "uSunCol", s.keyColour);
        set1f (p, "uSunK", s.keyStrength);
        set3f (p, "uJup", s.ambientDirection);
        set3f (p, "uJupShine", s.ambientColour);
    }
    else
    {
        set3f (p, "uGKey", s.keyDirection);
        set3f (p, "uGKeyCol", scaled (s.keyColour, s.keyStrength));
        set3f (p, "uGAmb", s.ambientColour);
    }
}

void QuorGl::applyLevelUniforms (int level, Program& p)
{
    const auto& l = frame.levels[static_cast<std::size_t> (level)];
    const double x0 = frameRecord.values.origin[0], z0 = frameRecord.values.origin[1];
    set2f (p, "uLvlOrigin", l.originX - x0, l.originZ - z0);
    set1f (p, "uCellSize", l.cell);
    const bool outermost = level == 3;
    const double whole = outermost ? 1e9 : l.halfSpan - l.coarse - 0.5;
    const double start = outermost ? 1e9 : 0.68 * l.halfSpan - l.coarse - 0.5;
    set4f (p, "uMorph", l.centreX - x0, l.centreZ - z0, start, whole);
    set2f (p, "uCoarseOff", fract (x0 / l.coarse) * l.coarse, fract (z0 / l.coarse) * l.coarse);
    set1f (p, "uCoarse", l.coarse);
    if (level > 0)
    {
        const auto& inner = frame.levels[static_cast<std::size_t> (level - 1)];
        set4f (p, "uHole", inner.originX - x0 + 0.05, inner.originZ - z0 + 0.05, inner.originX + inner.span - x0 - 0.05, inner.originZ + inner.span - z0 - 0.05);
    }
    set1f (p, "uHoleOn", level > 0 ? 1.0 : 0.0);
    set2f (p, "uFwdXZ", std::sin (world.heading), -std::cos (world.heading));
}

void QuorGl::drawGroundDepth (int level0, int level1, int level2, const Matrix& viewProjection)
{
    auto& p = useProgram (groundShadowProgram);
    setMatrix (p, "uViewProj", viewProjection);
    set1f (p, "uShadowPass", 1.0);
    for (const int level : { level0, level1, level2 })
    {
        const auto found = grids.find (levelCounts[level]);
        if (found == grids.end())
            continue;
        applyLevelUniforms (level, p);
        glBindVertexArray (found->second.array);
        if (! tallowby::worldGoesOn())
            return;
        glDrawElements (GL_TRIANGLES, found->second.indexCount, GL_UNSIGNED_SHORT, nullptr);
    }
}

void QuorGl::drawRocks (Program& p, bool shadow, const Matrix& viewProjection)
{
    if (shadow)
    {
        setMatrix (p, "uViewProj", viewProjection);
        set1f (p, "uShadowPass", 1.0);
    }
    const std::vector<float>* lists[2] = { &frameRecord.bigRocks, &frameRecord.smallRocks };
    for (std::size_t i = 0; i < 2; ++i)
    {
        const auto count = static_cast<GLsizei> (std::min<std::size_t> (lists[i]->size() / 8, maxRocksPerList));
        if (count == 0 || rockMeshes[i].array == 0)
            continue;
        glBindVertexArray (rockMeshes[i].array);
        if (! tallowby::worldGoesOn())
            return;
        glDrawArraysInstanced (GL_TRIANGLES, 0, rockMeshes[i].vertexCount, count);
    }
}

void QuorGl::drawHardware (bool shadow, const Matrix* viewProjection)
{
    auto& p = useProgram (shadow ? hardwareShadowProgram : hardwareProgram);
    if (shadow && viewProjection != nullptr)
    {
        setMatrix (p, "uViewProj", *viewProjection);
        set1f (p, "uShadowPass", 1.0);
    }
    for (std::size_t kind = 0; kind < hardwareMeshes.size(); ++kind)
    {
        const auto& instances = frameRecord.hardware[kind];
        const int count = std::min (shadow ? instances.cast : instances.shown, maxHardwarePerKind);
        if (count <= 0 || hardwareMeshes[kind].array == 0 || findMeshes.count (static_cast<int> (kind)) != 0)
            continue;
        glBindVertexArray (hardwareMeshes[kind].array);
        if (! tallowby::worldGoesOn())
            return;
        glDrawArraysInstanced (GL_TRIANGLES, 0, hardwareMeshes[kind].vertexCount, count);
    }
    if (findMeshes.empty())
        return;
    auto& m = useProgram (shadow ? meshShadowProgram : meshProgram);
    if (shadow && viewProjection != nullptr)
    {
        setMatrix (m, "uViewProj", *viewProjection);
        set1f (m, "uShadowPass", 1.0);
    }
    const double h = world.heading;
    const double fx = std::sin (h), fz = -std::cos (h);
    const double cx = world.cameraX, cz = world.cameraZ;
    const double x0 = frameRecord.values.origin[0], z0 = frameRecord.values.origin[1];
    for (const auto& [kind, find] : findMeshes)
    {
        glBindVertexArray (find.array);
        for (const auto& piece : world.hardwareByKind[static_cast<std::size_t> (kind)])
        {
            if (shadow)
            {
                if (std::abs (piece.x - (cx + 110.0 * fx)) > 200.0 || std::abs (piece.z - (cz + 110.0 * fz)) > 200.0)
                    continue;
            }
            else
            {
                const double qx = piece.x - cx, qz = piece.z - cz;
                const double d = std::hypot (qx, qz);
                if (d > 2400.0 || (d >= 100.0 && ! (qx * fx + qz * fz > 0.55 * d - 70.0)))
                    continue;
            }
            const double c = std::cos (piece.yaw), sn = std::sin (piece.yaw), s = piece.scale;
            const float rotation[9] = { static_cast<float> (c * s), 0.0f, static_cast<float> (sn * s), static_cast<float> (s * piece.leanX),
                                        static_cast<float> (s), static_cast<float> (s * piece.leanZ), static_cast<float> (-sn * s), 0.0f,
                                        static_cast<float> (c * s) };
            glUniform3f (m.location ("uMeshAt"), static_cast<float> (piece.x - x0), static_cast<float> (piece.y), static_cast<float> (piece.z - z0));
            set1f (m, "uMeshSeed", piece.seed);
            glUniformMatrix3fv (m.location ("uMeshRot"), 1, GL_FALSE, rotation);
            if (! tallowby::worldGoesOn())
                return;
            glDrawElements (GL_TRIANGLES, find.indexCount, GL_UNSIGNED_INT, nullptr);
        }
    }
}

void QuorGl::drawGround()
{
    const SceneValues& s = frameRecord.values;
    const double x = s.origin[0], z = s.origin[1];
    const double c1 = std::cos (1.83), s1 = std::sin (1.83);
    constexpr int levelPrograms[4] = { nearGroundProgram, groundProgram, groundProgram, farGroundProgram };
    for (int level = 0; level < 4; ++level)
    {
        const auto found = grids.find (levelCounts[level]);
        if (found == grids.end())
            continue;
        auto& p = useProgram (levelPrograms[level]);
        set1i (p, "uDetail", 1);
        set1i (p, "uCells", 3);
        set2f (p, "uDetOff0", fract ((x * 0.8196480178454795 - z * 0.5728674601004813) / 4.3), fract ((z * 0.8196480178454795 + x * 0.5728674601004813) / 4.3));
        set2f (p, "uDetOff1", fract ((x * c1 - z * s1) / 1.13), fract ((z * c1 + x * s1) / 1.13));
        set2f (p, "uDetOff2", fract (x / 0.13), fract (z / 0.13));
        set4f (p, "uDetRot", 0.819648, 0.57286745, c1, s1);
        set1f (p, "uFarCut", 3400.0);
        set1f (p, "uAct", world.activityLevel);
        set1f (p, "uLakeT", s.time);
        set2f (p, "uCrackOff", std::fmod (std::fmod (x, 819.2) + 819.2, 819.2), std::fmod (std::fmod (z, 819.2) + 819.2, 819.2));
        applyLevelUniforms (level, p);
        glBindVertexArray (found->second.array);
        if (! tallowby::worldGoesOn())
            return;
        glDrawElements (GL_TRIANGLES, found->second.indexCount, GL_UNSIGNED_SHORT, nullptr);
    }
}

void QuorGl::drawBodies()
{
    const auto& hulls = frameRecord.hulls;
    const auto count = static_cast<int> (std::min<std::size_t> (hulls.size(), maxHulls));
    auto& p = useProgram (plumeBodyProgram);
    set1i (p, "uNoise", 2);
    set1i (p, "uHist", 10);
    upload (hullArray.buffer, hulls.data(), hulls.size() * sizeof (HullInstance), emitterInstanceCapacity);
    glBindVertexArray (hullArray.array);
    glEnable (GL_CULL_FACE);
    const int around = std::clamp (frameRecord.hullsAroundCamera, 0, count);
    if (around > 0)
    {
        glCullFace (GL_FRONT);
        glDisable (GL_DEPTH_TEST);
        if (! tallowby::worldGoesOn())
            return;
        glDrawArraysInstanced (GL_TRIANGLES, 0, 60, around);
        glEnable (GL_DEPTH_TEST);
    }
    if (count > around)
    {
        glCullFace (GL_BACK);
        for (GLuint location = 1; location <= 3; ++location)
            glVertexAttribPointer (location, 4, GL_FLOAT, GL_FALSE, 48, reinterpret_cast<const void*> (48 * static_cast<std::size_t> (around) + 16 * (location - 1)));
        if (! tallowby::worldGoesOn())
            return;
        glDrawArraysInstanced (GL_TRIANGLES, 0, 60, count - around);
        for (GLuint location = 1; location <= 3; ++location)
            glVertexAttribPointer (location, 4, GL_FLOAT, GL_FALSE, 48, reinterpret_cast<const void*> (16 * static_cast<std::size_t> (location - 1)));
    }
    glDisable (GL_CULL_FACE);
    glCullFace (GL_BACK);
}

void QuorGl::drawParticles()
{
    auto& p = useProgram (plumeProgram);
    set3f (p, "uCamR", frame.right);
    set3f (p, "uCamU", frame.up);
    set1f (p, "uThinF", thinFactor);
    set1i (p, "uHist", 10);
    const std::vector<EmitterInstance>* lists[3] = { &frameRecord.vents, &frameRecord.fountains, &frameRecord.bursts };
    constexpr GLsizei vertices[3] = { 1056, 1080, 1560 };
    for (std::size_t i = 0; i < 3; ++i)
    {
        const auto count = static_cast<GLsizei> (std::min<std::size_t> (lists[i]->size(), maxEmitters));
        if (count == 0)
            continue;
        upload (emitterArrays[i].buffer, lists[i]->data(), lists[i]->size() * sizeof (EmitterInstance), emitterInstanceCapacity);
        glBindVertexArray (emitterArrays[i].array);
        if (! tallowby::worldGoesOn())
            return;
        glDrawArraysInstanced (GL_TRIANGLES, 0, vertices[i], count);
    }
}

void QuorGl::drawPost (int w, int h)
{
    glBindFramebuffer (GL_FRAMEBUFFER, outputTarget.framebuffer);
    glViewport (0, 0, w, h);
    glDisable (GL_DEPTH_TEST);
    const double mix = frame.dashboardMode ? 1.0 - world.dashboardDaylight : 0.0;
    lastPostWhole = ! (frame.dashboardMode && frame.knownBox && postDrawnWhole && postMix == mix);
    if (! lastPostWhole)
    {
        const auto r = partialRedrawRect (glass, w, h);
        glEnable (GL_SCISSOR_TEST);
        glScissor (r[0], r[1], r[2], r[3]);
    }
    else
    {
        glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        postDrawnWhole = frame.dashboardMode && frame.knownBox && mix >= 0.0;
        postMix = frame.knownBox ? mix : -1.0;
    }
    auto& p = programs[postProgram];
    glUseProgram (p.name);
    bindTexture (4, sceneTarget.colour);
    bindTexture (6, frame.dashboardMode ? dashboardTextures[0] : 0);
    bindTexture (11, frame.dashboardMode ? dashboardTextures[1] : 0);
    set1i (p, "uColour", 4);
    set1i (p, "uDash", 6);
    set1i (p, "uDashDark", 11);
    set1f (p, "uDashOn", frame.dashboardMode ? 1.0 : 0.0);
    set1f (p, "uDashMix", mix);
    const double sw = viewWidth, sh = viewHeight;
    set4f (p, "uSceneBox", box.x0 / sw, box.y0 / sh, box.width() / sw, box.height() / sh);
    set1f (p, "uExpo", exposure);
    if (frame.dashboardMode)
    {
        const auto needle = needleDirection (world.dialReading);
        set4f (p, "uDial", 119.2, 564.9, 36.8, w / 1672.0);
        set2f (p, "uStage", 1672.0, 941.0);
        set2f (p, "uNeedle", needle[0], needle[1]);
        set3f (p, "uNeedleCol", Vec3 { lightNeedle.red + (darkNeedle.red - lightNeedle.red) * mix, lightNeedle.green + (darkNeedle.green - lightNeedle.green) * mix, lightNeedle.blue + (darkNeedle.blue - lightNeedle.blue) * mix });
    }
    else
        set4f (p, "uDial", 0.0, 0.0, 0.0, 1.0);
    glBindVertexArray (zeroArray.array);
    if (! tallowby::worldGoesOn())
        return;
    glDrawArrays (GL_TRIANGLES, 0, 3);
    glDisable (GL_SCISSOR_TEST);
    bindTexture (4, 0);
    bindTexture (6, 0);
    bindTexture (11, 0);
}

void QuorGl::drawSnow (int w, int h)
{
    const SceneValues& s = frameRecord.values;
    if (! (s.snow > 0.004))
        return;
    glEnable (GL_BLEND);
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (frame.dashboardMode && frame.knownBox)
    {
        const int x = static_cast<int> (std::floor (glass.x0 * w)), y = static_cast<int> (std::floor ((1.0 - glass.y1) * h));
        glEnable (GL_SCISSOR_TEST);
        glScissor (x, y, static_cast<int> (std::ceil (glass.x1 * w)) - x, static_cast<int> (std::ceil ((1.0 - glass.y0) * h)) - y);
    }
    auto& p = useProgram (snowProgram);
    setMatrix (p, "uProj", frame.projection);
    set2f (p, "uRes", w, h);
    set1f (p, "uExpo", exposure);
    set1f (p, "uTravel", s.travel);
    set1f (p, "uSpeed", s.speed);
    set1f (p, "uSnow", s.snow);
    set3f (p, "uSunV", s.sunInView);
    set3f (p, "uLavaEnv", s.lavaAmbient);
    set1f (p, "uCount", 6000.0 * (1.0 - 0.5 * thinFactor));
    glBindVertexArray (zeroArray.array);
    if (! tallowby::worldGoesOn())
        return;
    glDrawArrays (GL_TRIANGLES, 0, 6 * static_cast<GLsizei> (std::ceil (std::min (s.snow, 1.0) * 6000.0 * 1.07)));
    glDisable (GL_BLEND);
    glDisable (GL_SCISSOR_TEST);
}

void QuorGl::drawFrame (int sceneWidth, int sceneHeight, int outputWidth, int outputHeight)
{
    // 1. The scene frame: the one the render slot stored, else a fresh one.
    if (sceneFramePresent)
    {
        std::swap (frameRecord, sceneFrame);
        sceneFramePresent = false;
    }
    else
        buildSceneFrame (frameRecord, world);
    const SceneValues& s = frameRecord.values;

    // 2. Dashboard mode.
    frame.dashboardMode = live && dashboardTextures[0] != 0 && dashboardTextures[1] != 0;
    frame.knownBox = frame.dashboardMode && glass.found;

    // 3. Projection and view.
    const double h = world.heading, pitch = world.pitch;
    frame.forward = { std::sin (h) * std::cos (pitch), std::sin (pitch), -std::cos (h) * std::cos (pitch) };
    frame.right = { std::cos (h), 0.0, std::sin (h) };
    frame.up = { -std::sin (h) * std::sin (pitch), std::cos (pitch), std::cos (h) * std::sin (pitch) };
    frame.tanX = halfAngleTangent;
    frame.tanY = halfAngleTangent * sceneHeight / std::max (sceneWidth, 1);
    frame.pixelAngle = 2.0 * frame.tanY / std::max (sceneHeight, 1);
    const double P[4][4] = { { 1.0 / frame.tanX, 0, 0, 0 }, { 0, 1.0 / frame.tanY, -shear, 0 }, { 0, 0, -1.00005, -1.000025 }, { 0, 0, -1, 0 } };
    const Vec3 eye { s.cameraRelative[0], s.cameraRelative[1], s.cameraRelative[2] };
    const Vec3 back = scaled (frame.forward, -1.0);
    const auto dot3 = [] (const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const double V[4][4] = { { frame.right[0], frame.right[1], frame.right[2], -dot3 (frame.right, eye) },
                             { frame.up[0], frame.up[1], frame.up[2], -dot3 (frame.up, eye) },
                             { back[0], back[1], back[2], -dot3 (back, eye) },
                             { 0, 0, 0, 1 } };
    const double I[4][4] = { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } };
    frame.projection = product (P, I);
    frame.viewProjection = product (P, V);

    // 4. Cascades: fitted every frame, drawn when due.
    const Vec3 light = s.keyDirection;
    const double g = world.eyeHeight - 2.6;
    const double wx = std::sin (h), wz = -std::cos (h);
    const CascadeBox nearBox { world.cameraX + 110.0 * wx, world.cameraZ + 110.0 * wz, 130.0, g - 40.0, g + 70.0 };
    const CascadeBox farBox { world.cameraX + 1600.0 * wx, world.cameraZ + 1600.0 * wz, 1750.0, g - 60.0, g + 110.0 };
    frame.shadowsOn = castsShadows (s.keyColour, nearShadow.complete, farShadow.complete);
    lastShadowsOn = frame.shadowsOn;
    const auto due = cascades.due (light);
    auto cachedNear = cascades.nearFit, cachedFar = cascades.farFit;
    cachedNear.valid = cachedNear.valid && ! due.near;
    cachedFar.valid = cachedFar.valid && ! due.far;
    fitCascade (nearCascade, light, nearShadow.size, cachedNear, nearBox, s.origin[0], s.origin[1]);
    fitCascade (farCascade, light, farShadow.size, cachedFar, farBox, s.origin[0], s.origin[1]);
    lastDue = frame.shadowsOn ? due : CascadeSchedule::Due {};

    // 5. Textures, the history refreshed.
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);
    bindTexture (0, worldTextures[baseTexture]);
    bindTexture (1, worldTextures[detailTexture]);
    bindTexture (2, worldTextures[noiseTexture]);
    bindTexture (3, worldTextures[cellsTexture]);
    bindTexture (5, worldTextures[featureTexture]);
    bindTexture (7, worldTextures[roadTexture]);
    bindTexture (10, worldTextures[historyTexture]);
    if (world.activityHistory.size() == static_cast<std::size_t> (activityTicks * activityRows))
        glTexSubImage2D (GL_TEXTURE_2D, 0, 0, 0, activityTicks, activityRows, GL_RED, GL_UNSIGNED_BYTE, world.activityHistory.data());
    glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
    bindTexture (8, 0);
    bindTexture (9, 0);

    // 6. Instances.
    for (std::size_t kind = 0; kind < hardwareMeshes.size(); ++kind)
    {
        const auto& list = frameRecord.hardware[kind];
        if (list.cast > 0 && hardwareMeshes[kind].instances != 0)
            upload (hardwareMeshes[kind].instances, list.instances.data(), std::min (list.instances.size(), static_cast<std::size_t> (list.cast) * 8) * sizeof (float),
                    hardwareInstanceCapacity);
    }
    if (! frameRecord.bigRocks.empty())
        upload (rockMeshes[0].instances, frameRecord.bigRocks.data(), frameRecord.bigRocks.size() * sizeof (float), rockInstanceCapacity);
    if (! frameRecord.smallRocks.empty())
        upload (rockMeshes[1].instances, frameRecord.smallRocks.data(), frameRecord.smallRocks.size() * sizeof (float), rockInstanceCapacity);

    // 7. Ground levels.
    frame.levels = groundLevels (world.cameraX, world.cameraZ, h);

    // 8, 9. Shadow passes.
    glDisable (GL_SCISSOR_TEST);
    glDisable (GL_CULL_FACE);
    glDisable (GL_BLEND);
    if (frame.shadowsOn)
    {
        glEnable (GL_DEPTH_TEST);
        glDepthFunc (GL_LEQUAL);
        glDepthMask (GL_TRUE);
        glEnable (GL_POLYGON_OFFSET_FILL);
        if (due.far)
        {
            glBindFramebuffer (GL_FRAMEBUFFER, farShadow.framebuffer);
            glViewport (0, 0, farShadow.size, farShadow.size);
            glClear (GL_DEPTH_BUFFER_BIT);
            glPolygonOffset (2.0f, 4.0f);
            drawGroundDepth (1, 2, 3, farCascade.viewProjection);
        }
        if (due.near)
        {
            glBindFramebuffer (GL_FRAMEBUFFER, nearShadow.framebuffer);
            glViewport (0, 0, nearShadow.size, nearShadow.size);
            glClear (GL_DEPTH_BUFFER_BIT);
            glPolygonOffset (1.5f, 3.0f);
            drawGroundDepth (0, 1, 2, nearCascade.viewProjection);
            drawRocks (useProgram (rockShadowProgram), true, nearCascade.viewProjection);
            drawHardware (true, &nearCascade.viewProjection);
        }
        glDisable (GL_POLYGON_OFFSET_FILL);
        cascades.advance (due, nearCascade.fit, farCascade.fit, light);
    }

    // 10. The shadow maps for the scene.
    bindTexture (8, nearShadow.depth);
    bindTexture (9, farShadow.depth);

    // 11. Scene pass.
    glBindFramebuffer (GL_FRAMEBUFFER, sceneTarget.framebuffer);
    glViewport (-box.x0, -box.y0, sceneWidth, sceneHeight);
    glDisable (GL_BLEND);
    glEnable (GL_DEPTH_TEST);
    glDepthFunc (GL_LEQUAL);
    glDisable (GL_CULL_FACE);
    glDepthMask (GL_TRUE);
    glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth (1.0);
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const auto sceneScissor = [&] {
        if (! frame.knownBox)
            return;
        const int left = static_cast<int> (std::floor (glass.x0 * sceneWidth)), bottom = static_cast<int> (std::floor ((1.0 - glass.y1) * sceneHeight));
        glEnable (GL_SCISSOR_TEST);
        glScissor (left - box.x0, bottom - box.y0, static_cast<int> (std::ceil (glass.x1 * sceneWidth)) - left,
                   static_cast<int> (std::ceil ((1.0 - glass.y0) * sceneHeight)) - bottom);
    };
    sceneScissor();

    // 12. Opaque objects, the sky last.
    drawHardware (false, nullptr);
    drawRocks (useProgram (rockProgram), false, frame.viewProjection);
    drawGround();
    {
        auto& p = useProgram (skyProgram);
        set1i (p, "uNoise", 2);
        set3f (p, "uCamFwd", frame.forward);
        set3f (p, "uCamRight", frame.right);
        set3f (p, "uCamUp", frame.up);
        set2f (p, "uTanHalf", frame.tanX, frame.tanY);
        set1f (p, "uShear", shear);
        const auto& giant = giantFrame();
        set3f (p, "uJupR", giant.right);
        set3f (p, "uJupU", giant.up);
        set3f (p, "uJupAxis", giant.axis);
        set1f (p, "uJupSin", 0.16953284325349774);
        set1f (p, "uJupCos", std::sqrt (1.0 - 0.16953284325349774 * 0.16953284325349774));
        set1f (p, "uJupT", s.giantTime);
        set1f (p, "uSep", s.separation);
        set1f (p, "uRho", std::asin (0.16953284325349774));
        set3f (p, "uSunUp", s.sunUp);
        set1f (p, "uJupK", s.giantExposure);
        set4fv (p, "uMoon[0]", s.moons);
        glUniform3fv (p.location ("uMoonAlb[0]"), 2, s.moonColours[0].data());
        set1f (p, "uAurora", s.aurora);
        set1f (p, "uFlux", s.flux);
        set3f (p, "uFar", s.farColour);
        const auto& band = milkyWayFrame();
        set3f (p, "uBandH", band.along);
        set3f (p, "uBandT", band.climb);
        set3f (p, "uBandN", band.pole);
        glBindVertexArray (zeroArray.array);
        if (! tallowby::worldGoesOn())
            return;
        glDrawArrays (GL_TRIANGLES, 0, 3);
    }

    // 13. Translucent passes, premultiplied.
    glEnable (GL_BLEND);
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask (GL_FALSE);
    if (! frameRecord.hulls.empty())
    {
        if (ladderStep == 2 && ensureHalfTarget ((box.width() + 1) / 2, (box.height() + 1) / 2))
        {
            glBindFramebuffer (GL_READ_FRAMEBUFFER, sceneTarget.framebuffer);
            glBindFramebuffer (GL_DRAW_FRAMEBUFFER, halfTarget.framebuffer);
            glBlitFramebuffer (0, 0, box.width(), box.height(), 0, 0, halfTarget.width, halfTarget.height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer (GL_FRAMEBUFFER, halfTarget.framebuffer);
            glDisable (GL_SCISSOR_TEST);
            glClearColor (0.0f, 0.0f, 0.0f, 0.0f);
            glClear (GL_COLOR_BUFFER_BIT);
            glViewport (-box.x0 / 2, -box.y0 / 2, (sceneWidth + 1) / 2, (sceneHeight + 1) / 2);
            drawBodies();
            glBindFramebuffer (GL_FRAMEBUFFER, sceneTarget.framebuffer);
            glViewport (0, 0, box.width(), box.height());
            glDisable (GL_DEPTH_TEST);
            auto& p = programs[halfBodiesProgram];
            glUseProgram (p.name);
            bindTexture (4, halfTarget.colour);
            set1i (p, "uHalf", 4);
            glBindVertexArray (zeroArray.array);
            if (! tallowby::worldGoesOn())
                return;
            glDrawArrays (GL_TRIANGLES, 0, 3);
            bindTexture (4, 0);
            glEnable (GL_DEPTH_TEST);
            glViewport (-box.x0, -box.y0, sceneWidth, sceneHeight);
            sceneScissor();
        }
        else
            drawBodies();
    }
    drawParticles();

    // 14 to 16. The post pass and the snow over the output.
    glDisable (GL_BLEND);
    glDepthMask (GL_TRUE);
    glDisable (GL_SCISSOR_TEST);
    drawPost (outputWidth, outputHeight);
    drawSnow (outputWidth, outputHeight);

    // 17. Unbinding.
    glDisable (GL_DEPTH_TEST);
    glBindVertexArray (0);
    glUseProgram (0);
    for (GLenum unit = 0; unit <= 11; ++unit)
        bindTexture (unit, 0);
    glActiveTexture (GL_TEXTURE0);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    frameRecord.reset();
}
} // namespace kestruneamp::quor
