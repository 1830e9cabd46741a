#pragma once

#include "editions/b/Art.h"
#include "editions/b/world/QuorCascades.h"
#include "editions/b/world/QuorMeshes.h"
#include "editions/b/world/QuorScene.h"
#include "editions/b/world/QuorWorld.h"
#include "windscreen/GpuTimerRing.h"
#include "windscreen/ShaderSource.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The OpenGL half of edition B's world: the sixteen programs, the world's textures, the two shadow
// maps, the ground grids, the rock, hardware and find meshes, the instance buffers and the
// dashboard; the render slot that sizes the frame's targets at the render scale, times the GPU and
// copies the output to the host; and the passes of one frame (shadow cascades, opaque scene, plume
// bodies and particles, post, snow).
//
// Thread: the GL render thread (the drive's), with the windscreen's context current; tests run it
// on one GL thread of their own. No locks; after the first frames nothing is allocated per frame.
namespace kestruneamp::quor
{
// The instance buffers' sizes in bytes: 700 rocks, 256 pieces of one hardware kind, 24 emitters or
// hulls, of 8, 8 and 12 floats.
inline constexpr std::size_t rockInstanceCapacity = 22400;
inline constexpr std::size_t hardwareInstanceCapacity = 8192;
inline constexpr std::size_t emitterInstanceCapacity = 1152;

// The pure parts of a frame, without GL.

// A side of the view at the render scale: rounded, halves up, at least 2.
int viewSide (int side, double scale) noexcept;
// 0 above 0.99, 1 above 0.74, else 2.
int ladderStepOf (double scale) noexcept;

// The scene target's part of the view: the lower-left corner (even) and the far corner, in pixels
// of a view of W × H. Without a glass box, the whole view.
struct SceneBox
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int width() const noexcept { return x1 - x0; }
    int height() const noexcept { return y1 - y0; }
};
SceneBox sceneBoxOf (int viewWidth, int viewHeight, const GlassBounds* glass) noexcept;

// Premultiplies straight RGBA bytes in place: (c · a + 127) / 255 for each colour.
void premultiplyRgba (std::vector<std::uint8_t>& rgba) noexcept;

// Where the dashboard's dial is probed for the needle's colour in a picture of a given width, and
// the margin its glass is searched with (pixels).
struct DialProbe
{
    double x = 0.0, y = 0.0, radius = 0.0;
    int margin = 0;
};
DialProbe dialProbeOf (int pictureWidth) noexcept;

// The needle's direction for a dial reading (clamped to 0..1): 210° at rest to -30° at full
// scale, as (cos a, -sin a) in stage pixels with y down.
std::array<double, 2> needleDirection (double reading) noexcept;

// The output's rectangle a partial post pass redraws (the window and the dial grown by a pixel),
// x, y, width, height in pixels of a W × H output with y up.
std::array<int, 4> partialRedrawRect (const GlassBounds& glass, int width, int height) noexcept;

class QuorGl
{
public:
    // A program and its uniform locations, looked up once per name by the address of the literal
    // that names it.
    struct Program
    {
        GLuint name = 0;
        std::unordered_map<const char*, GLint> locations;
        GLint location (const char* literal);
    };

    struct GridMesh
    {
        GLuint array = 0, vertices = 0, indices = 0;
        std::int32_t indexCount = 0;
    };

    struct InstancedMesh
    {
        GLuint array = 0, vertices = 0, instances = 0;
        std::int32_t vertexCount = 0;
    };

    struct FindMesh
    {
        GLuint array = 0, vertices = 0, indices = 0;
        std::int32_t indexCount = 0;
    };

    struct ShadowMap
    {
        GLuint depth = 0, framebuffer = 0;
        std::int32_t size = 0;
        bool complete = false;
    };

    struct InstanceArray
    {
        GLuint array = 0, buffer = 0;
    };

    enum ProgramIndex
    {
        nearGroundProgram,
        groundProgram,
        farGroundProgram,
        groundShadowProgram,
        rockProgram,
        rockShadowProgram,
        hardwareProgram,
        hardwareShadowProgram,
        meshProgram,
        meshShadowProgram,
        skyProgram,
        plumeProgram,
        plumeBodyProgram,
        snowProgram,
        postProgram,
        halfBodiesProgram,
        programCount
    };

    // One row of the program table: its label, its two sources and the text of its fragment
    // stage's `#include <hole>` (null: no such include).
    struct ProgramSource
    {
        const char* label;
        const char* vertex;
        const char* fragment;
        const char* hole;
    };
    static const std::array<ProgramSource, programCount> programSources;

    enum WorldTexture
    {
        baseTexture,
        detailTexture,
        noiseTexture,
        cellsTexture,
        roadTexture,
        featureTexture,
        historyTexture,
        worldTextureCount
    };

    // One ground level of a frame.
    struct GroundLevel
    {
        double originX = 0.0, originZ = 0.0;
        double span = 0.0;
        double centreX = 0.0, centreZ = 0.0;
        double halfSpan = 0.0, cell = 0.0, coarse = 0.0;
        int cells = 0;
    };

    QuorGl (QuorWorld& world, const Art& art);
    ~QuorGl();

    // Everything on the current context; false with `errorText` set (and nothing left) on failure.
    bool build();
    // Deletes every GL object and returns to the empty state; harmless when empty or half built.
    void release();
    bool built() const noexcept { return programs[halfBodiesProgram].name != 0; }
    bool makeProgram (Program& program, const char* vertexPath, const char* fragmentPath, const char* label,
                      const tallowby::ShaderSnippets& snippets);
    // The ground grid of n × n cells (n at most 255), made on the first request and cached.
    const GridMesh& gridMesh (int cells);
    // A premultiplied RGBA8 texture with mipmaps; 0 for an inconsistent picture or one larger than
    // the context allows.
    GLuint pictureTexture (const tallowby::Picture& picture);

    // The render slot: one frame of w × h pixels into the target framebuffer at (x, y).
    void render (int width, int height, GLuint targetFramebuffer, int x, int y, double scale);
    // The last output as RGBA8 rows from the bottom; false without an output.
    bool readPixels (std::vector<std::uint8_t>& rgba, int& width, int& height);
    void setRepeat (int n) noexcept;
    bool ready() const noexcept { return live && dashboardTextures[0] != 0 && dashboardTextures[1] != 0; }

    // One drawing of the frame: scene at the render scale, output at full size.
    void drawFrame (int sceneWidth, int sceneHeight, int outputWidth, int outputHeight);
    void drawHardware (bool shadow, const std::array<float, 16>* viewProjection);
    void drawGroundDepth (int level0, int level1, int level2, const std::array<float, 16>& viewProjection);
    void applySharedUniforms (Program& program, int index);
    void applyLevelUniforms (int level, Program& program);

    // The ground levels of the frame for a camera at (x, z) heading h.
    static std::array<GroundLevel, 4> groundLevels (double cameraX, double cameraZ, double heading) noexcept;

    QuorWorld& world;
    const Art& art;
    double halfAngleTangent = 1.125;
    double shear = 0.0;
    bool live = true;

    std::array<Program, programCount> programs {};
    std::array<GLuint, worldTextureCount> worldTextures {};
    std::array<GLuint, 2> dashboardTextures {};
    GlassBounds glass;
    ProbeColour lightNeedle, darkNeedle;
    std::map<int, GridMesh> grids;
    std::array<InstancedMesh, 2> rockMeshes {};
    std::array<InstancedMesh, hardwareKinds> hardwareMeshes {};
    std::map<int, FindMesh> findMeshes;
    std::array<InstanceArray, 3> emitterArrays {};
    InstanceArray hullArray, zeroArray;
    ShadowMap nearShadow, farShadow;
    tallowby::GpuTimerRing timer;
    std::string errorText;

    // The frame's targets and state (render slot).
    struct SceneTarget
    {
        GLuint framebuffer = 0, colour = 0, depth = 0;
        int width = 0, height = 0;
    };
    SceneTarget sceneTarget, outputTarget, halfTarget; // output: colour is a renderbuffer
    int viewWidth = 0, viewHeight = 0;
    SceneBox box;
    bool floatColour = true;
    int repeat = 1;
    int ladderStep = 0;
    double thinFactor = 0.0;
    bool haveLastTime = false;
    double lastTime = -1.0;
    SceneFrame sceneFrame;
    bool sceneFramePresent = false;
    float gpuTime = -1.0f;
    std::int32_t frameNumber = 0;
    double timingStart = 0.0;

    // The passes' state between frames.
    CascadeSchedule cascades;
    Cascade nearCascade, farCascade;
    bool postDrawnWhole = false;
    double postMix = -1.0;
    // What the last drawing did, for tests: which cascades it drew and whether its post pass drew
    // the whole output.
    CascadeSchedule::Due lastDue;
    bool lastShadowsOn = false;
    bool lastPostWhole = false;

    // Seams for tests and benchmarks: the steady clock (ms), where the shader texts come from (the
    // embedded resources by default) and whether timer queries may be used.
    std::function<double()> clockMs;
    std::function<std::string (std::string_view path, const tallowby::ShaderSnippets& snippets)> shaderText;
    bool allowTimerQueries = true;

private:
    // The frame's working values, refilled by each drawing (reserved storage, no allocation).
    struct FrameValues
    {
        std::array<float, 16> projection {}, viewProjection {};
        Vec3 forward {}, right {}, up {};
        double tanX = 1.0, tanY = 1.0, pixelAngle = 0.0;
        bool dashboardMode = false, knownBox = false;
        bool shadowsOn = false;
        std::array<GroundLevel, 4> levels {};
    };

    bool makeTextures();
    void makeShadowMap (ShadowMap& map, int size);
    void makeMeshes();
    void makeDashboard();
    void applyFinds();
    bool ensureSceneTarget (int width, int height);
    bool ensureOutputTarget (int width, int height);
    bool ensureHalfTarget (int width, int height);
    void noteGpuTime (double ms) noexcept;
    void drawRocks (Program& program, bool shadow, const std::array<float, 16>& viewProjection);
    void drawGround();
    void drawBodies();
    void drawParticles();
    void drawPost (int outputWidth, int outputHeight);
    void drawSnow (int outputWidth, int outputHeight);
    Program& useProgram (int index);

    SceneFrame frameRecord; // the record a drawing works on
    FrameValues frame;
};
} // namespace kestruneamp::quor
