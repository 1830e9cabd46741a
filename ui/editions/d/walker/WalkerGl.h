#pragma once

#include "editions/d/walker/InstanceWindows.h"
#include "editions/d/walker/WalkerMeshes.h"
#include "editions/d/walker/WalkerWorld.h"

#include "windscreen/GpuTimerRing.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestruneamp::cindral
{
// The uniform locations of one walker program, looked up once after it links (-1: not used).
struct WalkerUniforms
{
    // Every program.
    GLint height = -1, camXZ = -1, camY = -1, time = -1, breath = -1, hit = -1, hitGlow = -1;
    // The lighting.
    GLint light = -1, lmSize = -1, lmScale = -1, sunDir = -1, fogK = -1, fogGlow = -1, sunCol = -1, skyZen = -1, skyHor = -1, fogCol = -1,
          sunGlow = -1, skyHorSun = -1;
    // Per program.
    GLint detail = -1, print = -1, viewProj = -1, view = -1, proj = -1, model = -1, normal = -1, ring = -1, camFwd = -1, camRight = -1,
          camUp = -1, tanHalf = -1, shear = -1, sunInt = -1, b0 = -1, b1 = -1, per = -1, resolution = -1, travel = -1, speed = -1,
          spores = -1, count = -1;

    void lookUp (GLuint program);
};

// Every GL object of the walker scene and the drawing of one frame: a 512 x 512 light map of the
// mushrooms' glow, then, into a frame buffer of its own at the render scale, the moss ground, the
// instanced mushrooms, the walker's legs, the sky, additive halos, spark and puff particles and
// drifting spores, blitted into the windscreen's target. Owned by the drive; GL thread only (the
// windscreen's, or a still's GL job), with the scene's context current.
class WalkerGl
{
public:
    explicit WalkerGl (WalkerWorld& world);

    enum Program
    {
        ground,
        mushroom,
        splat,
        halo,
        sky,
        leg,
        spore,
        burst,
        programCount
    };

    // Builds one program from two shader resources ("walker/ground.vert", ...), each prefixed with
    // the version line; on failure the error text becomes "the <name> shader did not build — " and
    // the builder's reason.
    bool program (GLuint& id, const char* vertexPath, const char* fragmentPath, const char* name);
    // The eight programs in their order, stopping at the first failure.
    bool buildPrograms();
    // The height, detail and light-map textures and the light map's frame buffer.
    bool buildTextures();
    void buildMeshes();
    // Timer queries when the GL offers them, else the CPU fallback (one frame in sixty).
    void setUpTimerQueries();
    // Deletes every GL object that exists and forgets the windows' corners.
    void release();

    void render (int width, int height, GLuint targetFramebuffer, int x, int y, float renderScale);
    bool readPixels (std::vector<std::uint8_t>& rgba, int& width, int& height);
    // One frame into the bound scene frame buffer of that size.
    void draw (int width, int height);
    void setLighting (GLuint programId) const;

    struct Slot
    {
        GLuint instanceBuffer = 0;
        GLuint meshArray = 0;
        GLuint quadArray = 0;
        int instances = 0;
        int firstIndex = 0;
        int indexCount = 0;
    };

    WalkerWorld* world;
    float horizonPlacement = 0.57f; // the horizon sits this share of the frame below its top
    std::array<GLuint, programCount> programs {};
    std::array<WalkerUniforms, programCount> uniforms {};
    std::array<Slot, 9> slots {}; // 3 x layer + shape
    InstanceWindows windows;
    GLuint heightTexture = 0, detailTexture = 0, lightTexture = 0, lightFramebuffer = 0;
    GLuint groundVertexBuffer = 0, groundIndexBuffer = 0, groundArray = 0;
    GLuint meshVertexBuffer = 0, meshIndexBuffer = 0;
    GLuint zeroArray = 0, zeroBuffer = 0;
    int groundIndexCount = 0;
    GLuint legVertexBuffer = 0, legIndexBuffer = 0, legArray = 0;
    std::array<MeshPiece, 4> legPieces {}; // thigh, shin, knee ball, foot
    GLuint sceneFramebuffer = 0, colourBuffer = 0, depthBuffer = 0;
    int frameWidth = 0, frameHeight = 0;
    int passes = 1;
    tallowby::GpuTimerRing timer;
    float frameMs = -1.0f;
    std::uint64_t frameCounter = 0;
    double cpuStartMs = 0.0;
    std::string error;

    // Test seams: whether timer queries may be used (false runs the CPU fallback) and where the
    // shader texts come from (the embedded resources by default).
    bool allowTimerQueries = true;
    std::function<std::string (std::string_view path)> shaderText;
    // How many frames drew the spores (for tests).
    int sporeFrames = 0;

private:
    void ensureFramebuffer (int width, int height);
    void startTiming();
    void endTiming (bool queryBegun, bool cpuTimed);
    void noteFrameTime (double ms);
    void refreshWindows();
    void setCommon (const WalkerUniforms& u) const;

    std::array<float, 12 * 4> printData {};
    std::array<float, 24 * 4> burstPlaces {};
    std::array<float, 24 * 4> burstKinds {};
};
} // namespace kestruneamp::cindral
