// One frame of the walker scene: the light map of the mushrooms' glow, then ground, mushrooms,
// legs, sky, halos, bursts and spores into the scene frame buffer.
#include "editions/d/walker/WalkerCamera.h"
#include "editions/d/walker/WalkerGl.h"
#include "windscreen/WorldSteps.h"

#include <cmath>
#include <utility>

namespace kestruneamp::cindral
{
using namespace juce::gl;

namespace
{
constexpr float lightMapMetres = 240.0f;
constexpr GLsizei lightMapSide = 512;
constexpr double timeWrap = 100000.0; // scene seconds sent to the shaders wrap here
constexpr int burstParticles = 96;
constexpr int sporeCount = 4200;
constexpr GLsizei quadVertices = 6;

constexpr float sunDirection[3] = { 0.4051888873517468f, 0.08715574274765817f, -0.9100691413693562f };

struct Colour
{
    GLint WalkerUniforms::*uniform;
    float rgb[3];
};

constexpr Colour lightingColours[] = {
    { &WalkerUniforms::sunCol, { 0.55f, 0.18f, 0.07f } },
    { &WalkerUniforms::skyZen, { 0.04f, 0.018f, 0.095f } },
    { &WalkerUniforms::skyHor, { 0.17f, 0.065f, 0.15f } },
    { &WalkerUniforms::fogCol, { 0.08f, 0.038f, 0.092f } },
    { &WalkerUniforms::sunGlow, { 0.9f, 0.27f, 0.09f } },
    { &WalkerUniforms::skyHorSun, { 0.5f, 0.14f, 0.08f } },
};

constexpr std::pair<GLint WalkerUniforms::*, const char*> uniformNames[] = {
    { &WalkerUniforms::height, "uHeight" },
    { &WalkerUniforms::camXZ, "uCamXZ" },
    { &WalkerUniforms::camY, "uCamY" },
    { &WalkerUniforms::time, "uTime" },
    { &WalkerUniforms::breath, "uBreath" },
    { &WalkerUniforms::hit, "uHit" },
    { &WalkerUniforms::hitGlow, "uHitGlow" },
    { &WalkerUniforms::light, "uLight" },
    { &WalkerUniforms::lmSize, "uLmSize" },
    { &WalkerUniforms::lmScale, "uLmScale" },
    { &WalkerUniforms::sunDir, "uSunDir" },
    { &WalkerUniforms::fogK, "uFogK" },
    { &WalkerUniforms::fogGlow, "uFogGlow" },
    { &WalkerUniforms::sunCol, "uSunCol" },
    { &WalkerUniforms::skyZen, "uSkyZen" },
    { &WalkerUniforms::skyHor, "uSkyHor" },
    { &WalkerUniforms::fogCol, "uFogCol" },
    { &WalkerUniforms::sunGlow, "uSunGlow" },
    { &WalkerUniforms::skyHorSun, "uSkyHorSun" },
    { &WalkerUniforms::detail, "uDetail" },
    { &WalkerUniforms::print, "uPrint" },
    { &WalkerUniforms::viewProj, "uViewProj" },
    { &WalkerUniforms::view, "uView" },
    { &WalkerUniforms::proj, "uProj" },
    { &WalkerUniforms::model, "uModel" },
    { &WalkerUniforms::normal, "uNormal" },
    { &WalkerUniforms::ring, "uRing" },
    { &WalkerUniforms::camFwd, "uCamFwd" },
    { &WalkerUniforms::camRight, "uCamRight" },
    { &WalkerUniforms::camUp, "uCamUp" },
    { &WalkerUniforms::tanHalf, "uTanHalf" },
    { &WalkerUniforms::shear, "uShear" },
    { &WalkerUniforms::sunInt, "uSunInt" },
    { &WalkerUniforms::b0, "uB0" },
    { &WalkerUniforms::b1, "uB1" },
    { &WalkerUniforms::per, "uPer" },
    { &WalkerUniforms::resolution, "uResolution" },
    { &WalkerUniforms::travel, "uTravel" },
    { &WalkerUniforms::speed, "uSpeed" },
    { &WalkerUniforms::spores, "uSpores" },
    { &WalkerUniforms::count, "uCount" },
};

// A leg piece's placement: the profile's height axis along the segment from a to b (scaled by its
// length), unit scale across it; the normal matrix is the rotation part.
struct Placement
{
    std::array<float, 16> model {};
    std::array<float, 9> normal {};
};

Placement along (const Point3& a, const Point3& b)
{
    double axis[3] = { b.x - a.x, b.y - a.y, b.z - a.z };
    const double length = std::sqrt (axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    double y[3] = { 0.0, 1.0, 0.0 };
    if (length > 1e-9)
        for (int i = 0; i < 3; ++i)
            y[i] = axis[i] / length;
    // Any unit vector across the axis, and the third one by the cross product.
    const double reference[3] = { std::abs (y[2]) < 0.9 ? 0.0 : 1.0, 0.0, std::abs (y[2]) < 0.9 ? 1.0 : 0.0 };
    double x[3] = { y[1] * reference[2] - y[2] * reference[1], y[2] * reference[0] - y[0] * reference[2], y[0] * reference[1] - y[1] * reference[0] };
    const double xLength = std::sqrt (x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (auto& c : x)
        c /= xLength;
    const double z[3] = { x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0] };

    Placement placement;
    for (int i = 0; i < 3; ++i)
    {
        placement.model[static_cast<std::size_t> (i)] = static_cast<float> (x[i]);
        placement.model[static_cast<std::size_t> (4 + i)] = static_cast<float> (y[i] * length);
        placement.model[static_cast<std::size_t> (8 + i)] = static_cast<float> (z[i]);
        placement.normal[static_cast<std::size_t> (i)] = static_cast<float> (x[i]);
        placement.normal[static_cast<std::size_t> (3 + i)] = static_cast<float> (y[i]);
        placement.normal[static_cast<std::size_t> (6 + i)] = static_cast<float> (z[i]);
    }
    placement.model[12] = static_cast<float> (a.x);
    placement.model[13] = static_cast<float> (a.y);
    placement.model[14] = static_cast<float> (a.z);
    placement.model[15] = 1.0f;
    return placement;
}

// A piece at a point, neither scaled nor turned.
Placement at (const Point3& p)
{
    Placement placement;
    placement.model = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float> (p.x), static_cast<float> (p.y), static_cast<float> (p.z), 1 };
    placement.normal = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    return placement;
}

void bindTexture (GLenum unit, GLuint texture)
{
    glActiveTexture (unit);
    glBindTexture (GL_TEXTURE_2D, texture);
}
} // namespace

void WalkerUniforms::lookUp (GLuint program)
{
    for (const auto& [member, name] : uniformNames)
        this->*member = glGetUniformLocation (program, name);
}

void WalkerGl::setCommon (const WalkerUniforms& u) const
{
    const auto& w = *world;
    glUniform1i (u.height, 0);
    glUniform2f (u.camXZ, static_cast<float> (w.eyeX), static_cast<float> (w.eyeZ));
    glUniform1f (u.camY, static_cast<float> (w.eyeHeight));
    glUniform1f (u.time, static_cast<float> (std::fmod (w.time, timeWrap)));
    glUniform1f (u.breath, static_cast<float> (w.breath));
    glUniform1f (u.hit, static_cast<float> (w.hitFlash));
    glUniform1f (u.hitGlow, static_cast<float> (w.hitGlow));
}

void WalkerGl::setLighting (GLuint programId) const
{
    const auto* u = &uniforms[0];
    for (std::size_t p = 0; p < programs.size(); ++p)
        if (programs[p] == programId)
            u = &uniforms[p];
    glUniform1i (u->light, 2);
    glUniform1f (u->lmSize, lightMapMetres);
    glUniform1f (u->lmScale, 1.0f);
    glUniform3fv (u->sunDir, 1, sunDirection);
    glUniform1f (u->fogK, 0.008f);
    glUniform1f (u->fogGlow, 0.07f);
    for (const auto& colour : lightingColours)
        glUniform3fv (u->*colour.uniform, 1, colour.rgb);
}

void WalkerGl::refreshWindows()
{
    for (int layer = 0; layer < 3; ++layer)
    {
        if (! windows.refresh (*world, layer))
            continue;
        for (int shape = 0; shape < 3; ++shape)
        {
            const auto& instances = windows.shapes()[static_cast<std::size_t> (shape)];
            auto& slot = slots[static_cast<std::size_t> (3 * layer + shape)];
            glBindBuffer (GL_ARRAY_BUFFER, slot.instanceBuffer);
            if (instances.empty())
            {
                constexpr std::array<float, instanceFloats> zeros {};
                glBufferData (GL_ARRAY_BUFFER, sizeof (zeros), zeros.data(), GL_DYNAMIC_DRAW);
            }
            else
            {
                glBufferData (GL_ARRAY_BUFFER, static_cast<GLsizeiptr> (instances.size() * sizeof (float)), instances.data(), GL_DYNAMIC_DRAW);
            }
            slot.instances = static_cast<int> (instances.size()) / instanceFloats;
        }
    }
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}

void WalkerGl::draw (int width, int height)
{
    const auto& w = *world;
    refreshWindows();
    const auto camera = WalkerCamera::of (w, width, height, horizonPlacement);

    // Start times go out relative to the same base as uTime.
    const double timeShift = w.time - std::fmod (w.time, timeWrap);
    for (std::size_t i = 0; i < w.footprints.size(); ++i)
    {
        const auto& print = w.footprints[i];
        const float values[] = { print.x, print.z, static_cast<float> (print.start - timeShift), print.radius };
        std::copy (std::begin (values), std::end (values), printData.begin() + static_cast<std::ptrdiff_t> (4 * i));
    }
    for (std::size_t i = 0; i < w.bursts.size(); ++i)
    {
        const auto& b = w.bursts[i];
        const float place[] = { b.x, b.y, b.z, static_cast<float> (b.start - timeShift) };
        const float kind[] = { b.kind, b.strength, b.hue, b.radius };
        std::copy (std::begin (place), std::end (place), burstPlaces.begin() + static_cast<std::ptrdiff_t> (4 * i));
        std::copy (std::begin (kind), std::end (kind), burstKinds.begin() + static_cast<std::ptrdiff_t> (4 * i));
    }
    const auto use = [this] (Program p) -> const WalkerUniforms& {
        glUseProgram (programs[static_cast<std::size_t> (p)]);
        const auto& u = uniforms[static_cast<std::size_t> (p)];
        setCommon (u);
        return u;
    };

    // 1. The light map: every mushroom's glow splatted additively into 240 m around the eye.
    glBindFramebuffer (GL_FRAMEBUFFER, lightFramebuffer);
    glViewport (0, 0, lightMapSide, lightMapSide);
    glDisable (GL_SCISSOR_TEST);
    glDisable (GL_DEPTH_TEST);
    glDisable (GL_CULL_FACE);
    glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);
    glEnable (GL_BLEND);
    glBlendFunc (GL_ONE, GL_ONE);
    {
        const auto& u = use (splat);
        glUniform1f (u.lmSize, lightMapMetres);
        glUniform1f (u.lmScale, 1.0f);
        for (const auto& slot : slots)
            if (slot.instances > 0)
            {
                glBindVertexArray (slot.quadArray);
                if (! tallowby::worldGoesOn())
                    return;
                glDrawArraysInstanced (GL_TRIANGLES, 0, quadVertices, slot.instances);
            }
    }

    // 2. The scene: only depth is cleared, the sky fills what stays empty.
    glBindFramebuffer (GL_FRAMEBUFFER, sceneFramebuffer);
    glViewport (0, 0, width, height);
    glDisable (GL_BLEND);
    glEnable (GL_DEPTH_TEST);
    glDepthFunc (GL_LEQUAL);
    glDepthMask (GL_TRUE);
    glClear (GL_DEPTH_BUFFER_BIT);
    bindTexture (GL_TEXTURE0, heightTexture);
    bindTexture (GL_TEXTURE1, detailTexture);
    bindTexture (GL_TEXTURE2, lightTexture);

    // 3. Ground.
    {
        const auto& u = use (ground);
        setLighting (programs[ground]);
        glUniform1i (u.detail, 1);
        glUniform4fv (u.print, 12, printData.data());
        glUniformMatrix4fv (u.viewProj, 1, GL_FALSE, camera.viewProjection.data());
        glBindVertexArray (groundArray);
        if (! tallowby::worldGoesOn())
            return;
        glDrawElements (GL_TRIANGLES, groundIndexCount, GL_UNSIGNED_SHORT, nullptr);
    }

    // 4. Mushrooms, one instanced draw per slot.
    {
        const auto& u = use (mushroom);
        setLighting (programs[mushroom]);
        glUniform4fv (u.print, 12, printData.data());
        glUniformMatrix4fv (u.viewProj, 1, GL_FALSE, camera.viewProjection.data());
        for (const auto& slot : slots)
            if (slot.instances > 0)
            {
                glBindVertexArray (slot.meshArray);
                if (! tallowby::worldGoesOn())
                    return;
                glDrawElementsInstanced (GL_TRIANGLES, slot.indexCount, GL_UNSIGNED_SHORT,
                                         reinterpret_cast<const void*> (static_cast<std::size_t> (slot.firstIndex) * sizeof (std::uint16_t)), slot.instances);
            }
    }

    // 5. Legs: thigh, shin, knee ball and foot of each, with their orange rings.
    {
        const auto& u = use (leg);
        setLighting (programs[leg]);
        glUniformMatrix4fv (u.viewProj, 1, GL_FALSE, camera.viewProjection.data());
        glBindVertexArray (legArray);
        const auto piece = [&] (const MeshPiece& mesh, const Placement& placement, float ring) {
            glUniformMatrix4fv (u.model, 1, GL_FALSE, placement.model.data());
            glUniformMatrix3fv (u.normal, 1, GL_FALSE, placement.normal.data());
            glUniform1f (u.ring, ring);
            if (! tallowby::worldGoesOn())
                return;
            glDrawElements (GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT,
                            reinterpret_cast<const void*> (static_cast<std::size_t> (mesh.firstIndex) * sizeof (std::uint16_t)));
        };
        for (const auto& l : w.legs)
        {
            const Point3 ankle { l.drawnFoot.x, l.drawnFoot.y + 0.5, l.drawnFoot.z };
            piece (legPieces[0], along (l.hip, l.knee), 0.86f);
            piece (legPieces[1], along (l.knee, ankle), 0.12f);
            piece (legPieces[2], at (l.knee), -1.0f);
            piece (legPieces[3], at (l.drawnFoot), 0.72f);
        }
    }

    // 6. Sky: one triangle at depth 1, so it fills only what is still empty.
    {
        const auto& u = use (sky);
        setLighting (programs[sky]);
        glUniform3fv (u.camFwd, 1, camera.forward.data());
        glUniform3fv (u.camRight, 1, camera.right.data());
        glUniform3fv (u.camUp, 1, camera.up.data());
        glUniform2f (u.tanHalf, camera.tanX, camera.tanY);
        glUniform1f (u.shear, camera.shear);
        glUniform1f (u.sunInt, 1.15f);
        glBindVertexArray (zeroArray);
        if (! tallowby::worldGoesOn())
            return;
        glDrawArrays (GL_TRIANGLES, 0, 3);
    }

    // 7. Halos, added on top without writing depth.
    glEnable (GL_BLEND);
    glBlendFunc (GL_ONE, GL_ONE);
    glDepthMask (GL_FALSE);
    {
        const auto& u = use (halo);
        glUniformMatrix4fv (u.view, 1, GL_FALSE, camera.view.data());
        glUniformMatrix4fv (u.proj, 1, GL_FALSE, camera.projection.data());
        glUniform1f (u.fogK, 0.008f);
        for (const auto& slot : slots)
            if (slot.instances > 0)
            {
                glBindVertexArray (slot.quadArray);
                if (! tallowby::worldGoesOn())
                    return;
                glDrawArraysInstanced (GL_TRIANGLES, 0, quadVertices, slot.instances);
            }
    }

    // 8. Bursts: 96 particles of each of the 24.
    {
        const auto& u = use (burst);
        glUniformMatrix4fv (u.view, 1, GL_FALSE, camera.view.data());
        glUniformMatrix4fv (u.proj, 1, GL_FALSE, camera.projection.data());
        glUniform4fv (u.b0, 24, burstPlaces.data());
        glUniform4fv (u.b1, 24, burstKinds.data());
        glUniform1i (u.per, burstParticles);
        glBindVertexArray (zeroArray);
        if (! tallowby::worldGoesOn())
            return;
        glDrawArrays (GL_TRIANGLES, 0, static_cast<GLsizei> (w.bursts.size()) * burstParticles * quadVertices);
    }

    // 9. Spores, streaking past the cockpit.
    if (w.sporesLevel > 0.005)
    {
        glDisable (GL_DEPTH_TEST);
        const auto& u = use (spore);
        glUniformMatrix4fv (u.proj, 1, GL_FALSE, camera.projection.data());
        glUniform2f (u.resolution, static_cast<float> (width), static_cast<float> (height));
        glUniform2f (u.tanHalf, camera.tanX, camera.tanY);
        glUniform1f (u.travel, static_cast<float> (std::fmod (w.odometer, timeWrap)));
        glUniform1f (u.speed, static_cast<float> (w.speed));
        glUniform1f (u.spores, static_cast<float> (w.sporesLevel));
        glUniform1i (u.count, sporeCount);
        glBindVertexArray (zeroArray);
        if (! tallowby::worldGoesOn())
            return;
        glDrawArrays (GL_TRIANGLES, 0, sporeCount * quadVertices);
        ++sporeFrames;
    }

    // 10. Restore.
    glDisable (GL_BLEND);
    glDepthMask (GL_TRUE);
    glDisable (GL_DEPTH_TEST);
    glBindVertexArray (0);
    glUseProgram (0);
    glActiveTexture (GL_TEXTURE0);
}
} // namespace kestruneamp::cindral
