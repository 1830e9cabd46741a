#pragma once

#include "editions/c/scene/FathomelWorld.h"
#include "editions/c/scene/SpriteSheet.h"
#include "windscreen/GpuTimerRing.h"
#include "windscreen/Picture.h"
#include "windscreen/ShaderSource.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Edition C's sea-floor renderer, owned by the scene drive beside the world it draws. Each drawing
// starts on the CPU: the renderer decides which floor patches and at which detail, which cells of
// the eight placed kinds (rocks, worms, flora) can hold an object and are in view, where every
// jelly is this frame and in which order it is drawn, and where the visitor's sprite and lamps go.
// Then the GPU draws it: fifteen programs, the world's textures, the dashboard's mask and cover,
// the instanced meshes, three render targets and the frame's passes.
//
// Thread: the GL thread (the drive's), or one thread in tests; every GL call with the scene's
// context current. No locks; after the first frame the per-frame steps allocate nothing (every
// list is reserved at its maximum).
namespace kestruneamp::fathomel
{
// The camera's near and far planes (m): the view's projection and the post pass's depth both.
constexpr double nearPlane = 0.3, farPlane = 600.0;

// One kind of object placed over the floor's cells: its cell size (m), the side of its window of
// cells around the look-ahead point, its occupancy probability and sizes, the cell modulus that
// keeps its pattern seamless across the world's wrap, and the salts of its hashes (occupancy, the
// centre's two offsets, thinning; -1: never thinned).
struct PlacedKind
{
    double cell;
    int window;
    double probability;
    double smallest, largest;
    int modulus;
    std::uint32_t occupancySalt, centreSaltX, centreSaltZ;
    int thinSalt;
};

inline constexpr int placedKindCount = 8;
inline constexpr std::array<PlacedKind, placedKindCount> placedKinds { {
    { 3.0, 36, 0.16, 0.25, 1.3, 10080, 11, 12, 13, -1 }, // boulders
    { 14.0, 16, 0.22, 2.5, 7.0, 2160, 11, 12, 13, -1 },  // spires
    { 1.1, 56, 0.35, 0.4, 2.8, 27491, 33, 31, 32, 37 },  // worms
    { 2.2, 36, 0.5, 0.4, 1.1, 13745, 43, 41, 42, 47 },   // fans
    { 2.6, 30, 0.4, 0.5, 1.3, 11631, 43, 41, 42, 47 },   // bushes
    { 1.6, 40, 0.55, 0.35, 0.9, 18900, 43, 41, 42, 47 }, // anemones
    { 1.0, 56, 0.4, 1.2, 3.0, 30240, 43, 41, 42, 47 },   // kelp
    { 0.7, 64, 0.5, 0.15, 0.4, 43200, 43, 41, 42, 47 },  // polyps
} };
inline constexpr int firstFloraKind = 3;

// The sum of the windows' cells: the cell list and the GPU's cell buffer hold this many.
inline constexpr int cellCapacity = [] {
    int cells = 0;
    for (const auto& kind : placedKinds)
        cells += kind.window * kind.window;
    return cells;
}();

class FathomelGl
{
public:
    using Picture = tallowby::Picture;
    using Lamp = fathomel::Lamp;
    using PictureSource = tallowby::PictureSource;

    // A frustum plane: a point p is inside when a px + b py + c pz + d >= 0. Coordinates are the
    // frame's: world metres relative to the camera's whole-metre cell (x, z), height as it is.
    struct Plane
    {
        double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
    };

    // An occupied cell: its indices, the object's centre (world metres) and the bounds of the
    // floor near it.
    struct ObjectRecord
    {
        std::int32_t i = 0, j = 0;
        double x = 0.0, z = 0.0;
        double floorMinimum = 0.0, floorMaximum = 0.0;
        std::uint8_t thin = 0; // thinned out first with distance
    };

    struct CellEntry
    {
        std::int32_t i = 0, j = 0;
        bool valid = false;
        bool occupied = false;
        ObjectRecord object;
    };

    // The cells of one kind around the look-ahead point, addressed torus-wise so a window that
    // moves by a row keeps every entry still inside it.
    struct CellWindow
    {
        int kind = -1; // -1: no window yet
        int i0 = 0, j0 = 0;
        std::vector<CellEntry> entries;
        std::vector<ObjectRecord> occupied;
    };

    struct Cell
    {
        std::int32_t i = 0, j = 0;
    };

    struct KindRange
    {
        int first = 0, count = 0;
    };

    // The floor's uniforms that follow from its lists.
    struct FloorFrame
    {
        std::array<double, 2> levelOrigin {}; // the lattice's origin relative to the camera cell
        std::array<double, 2> morph {};       // the band where fine cells become coarse
    };

    // Where the visitor's sprite goes and which two atlas cells it blends.
    struct VisitorSprite
    {
        bool shown = false;
        double fade = 0.0;
        std::array<double, 3> centre {}, axisA {}, axisB {};
        std::array<double, 4> rect0 {}, rect1 {}; // atlas rectangles: left, top, right, bottom (0 .. 1)
        double mix = 0.0;                         // weight of cell1
        int cell0 = 0, cell1 = 0;
        std::array<double, 2> toward {}; // unit floor direction from the camera to the visitor
    };

    // One quad of a lamp's light: a disc (mode 0) or a beam (mode 1).
    struct Glow
    {
        int mode = 0;
        std::array<double, 3> centre {}, axisA {}, axisB {}, colour {};
    };

    static constexpr int jellyFloats = 16; // one 64-byte instance record

    enum ProgramIndex
    {
        floorProgram,
        rockProgram,
        wormProgram,
        floraProgram,
        bellProgram,
        tendrilProgram,
        particleProgram,
        waterProgram,
        postProgram,
        spriteProgram,
        glowProgram,
        panelProgram,
        panelOverProgram,
        flatPanelProgram,
        coverProgram,
        programCount
    };

    // One flora kind's mesh on the GPU.
    struct FloraGl
    {
        GLuint array = 0, buffer = 0, indexBuffer = 0;
        int indexCount = 0;
    };

    // A render target and the size it was made at (0 x 0 until made or when it could not be).
    struct Target
    {
        GLuint framebuffer = 0, colour = 0, depth = 0;
        int width = 0, height = 0;
    };

    explicit FathomelGl (FathomelWorld& world);

    // The GL side (GL thread, the scene's context current). `build` makes every object in order and
    // is false with `errorText` set when no context is current, the context lacks instanced or
    // multi-draw calls, or a program does not build (everything made so far is released then).
    bool build();
    // Deletes every GL object and forgets the frame's state; harmless when nothing is built.
    void release();
    bool built() const noexcept { return programs[coverProgram] != 0; }
    // One program from its two stage sources, the snippets feeding `#include <name>` lines of the
    // fragment stage; on failure the error text names the label.
    bool makeProgram (GLuint& handle, const char* vertexPath, const char* fragmentPath, const char* label,
                      const tallowby::ShaderSnippets& snippets = {});
    // The fifteen programs in order; the first failure releases everything.
    bool buildPrograms();
    // Whether the build's world was let go (then with that as the error text).
    bool letGo();
    // An RGBA8 texture of a picture (optionally premultiplied, with mipmaps); 0 for an empty or
    // inconsistent picture or one larger than the context allows.
    GLuint makeTexture (const Picture& picture, bool premultiply, bool mipmaps);
    // The bound 2D texture's filters and wrap on both axes.
    static void textureParameters (GLint minFilter, GLint magFilter, GLint wrap);
    // Declares the jelly instance attributes (divisor 1) of the bound vertex array from a buffer.
    void bindJellyInstances (GLuint buffer);

    // One frame for a view of w x h pixels: draws the scene at the render scale and copies it into
    // the target framebuffer at (x, y).
    void frame (int w, int h, GLuint targetFramebuffer, int x, int y, double scale);
    // One drawing of the scene into the output framebuffer (directly or through the post target).
    void render (int sceneWidth, int sceneHeight, int viewWidth, int viewHeight);
    void drawFloor();
    void drawParticles();
    // Draws every range of the lists as triangles of 32-bit indices in one call.
    void multiDraw (GLuint array, const std::vector<int>& firsts, const std::vector<int>& counts);

    // What the build computes from its inputs, without GL.
    static FathomelWorld::PanelMask panelMaskOf (const Picture& dashboard);
    // The covered runs of each block row as NDC rectangles, six (x, y) vertices each.
    static std::vector<float> coverRectangles (const FathomelWorld::PanelMask& mask);
    // The NDC y of the top of the fully covered band at the bottom, -1 when there is none.
    static double bottomBandOf (const FathomelWorld::PanelMask& mask);
    static std::vector<std::uint32_t> fineFloorIndices();
    static std::vector<std::uint32_t> coarseFloorIndices();
    static std::vector<float> floorLattice();
    static std::vector<float> wormVertices();
    static std::vector<std::uint16_t> wormIndices();
    static std::vector<float> bellVertices();
    static std::vector<std::uint16_t> bellIndices();
    static std::vector<float> tendrilVertices();
    static std::vector<std::uint16_t> tendrilIndices();

    // The frame's view from the world's camera for a scene of sw x sh pixels: uViewProj (single
    // precision, column-major) and the six frustum planes, and a seventh above the dashboard's
    // covered bottom band when one is given (an NDC y above -1).
    void frameView (int sceneWidth, int sceneHeight, double bottomBand = -1.0);

    // Refreshes kind k's window and appends its visible cells to the cell list (emptied for kind 0),
    // storing the kind's range. Kinds are listed 0 .. 7 in order each frame.
    void listCells (int kind);
    // Builds the floor's draw lists for this frame (fine and coarse firsts and counts).
    FloorFrame buildFloorLists();
    // Appends the range (first, count), or extends the last one to end at first + count when it
    // ends no more than `gap` indices before first.
    static void addDrawRange (std::vector<int>& firsts, std::vector<int>& counts, int first, int count, int gap);
    // Advances, orders (farthest first) and packs the jellies into the instance array; the number
    // packed.
    int moveJellies();
    // The visitor's sprite this frame; not shown without an atlas, cells or a scale.
    VisitorSprite visitorSprite (bool atlasReady) const;
    // The disc and the beam of one lamp of a shown sprite's cell, weighted; 0 glows for a lamp with
    // a number that is not finite.
    int lampGlows (const VisitorSprite& sprite, const Lamp& lamp, double weight, std::array<Glow, 2>& out) const;
    // The floor's height bounds over the whole world, from the height texture's channel bounds.
    void measureFloor();

    FathomelWorld& world;
    PictureSource dashboardSource, seaSource, atlasSource;
    SpriteSheet sprites;
    double halfAngleTangent = 18.0 / 13.0;     // of the horizontal view
    double shear = -0.2339;                    // vertical lens shift in NDC
    bool live = true;                          // false while a still is made
    double upperBlend = 0.0, lowerBlend = 0.0; // quality blends, 0 .. 1
    int rung = 0;

    std::array<float, 16> viewProjection {}; // column-major
    std::array<Plane, 7> planes {};
    int planeCount = 0;

    std::array<CellWindow, placedKindCount> cellWindows;
    std::vector<Cell> cellList;
    std::array<KindRange, placedKindCount> kindRanges {};
    std::vector<int> fineFirsts, fineCounts, coarseFirsts, coarseCounts;
    std::vector<std::int64_t> drawOffsets; // the multi-draws' byte offsets
    double floorMinimum = 0.0, floorMaximum = 0.0;
    std::array<float, jellyCount * jellyFloats> jellyInstances {};
    // Cells evaluated so far (a measure for tests and benchmarks: a still camera evaluates none).
    std::uint64_t evaluations = 0;

    std::array<GLuint, programCount> programs {};
    GLuint heightTexture = 0, detailTexture = 0, causticTexture = 0;
    GLuint dashboardTexture = 0, seaTexture = 0, atlasTexture = 0;
    GLuint maskTexture = 0;
    GLuint coverBuffer = 0, coverArray = 0;
    int coverVertexCount = 0;
    FathomelWorld::PanelMask panelMask;
    bool havePreviousFrame = false;
    double previousFrameMs = -1.0;
    GLuint floorLatticeBuffer = 0, fineIndexBuffer = 0, fineArray = 0, coarseIndexBuffer = 0, coarseArray = 0;
    GLuint rockBuffer = 0, rockArray = 0;
    GLuint wormBuffer = 0, wormIndexBuffer = 0, wormArray = 0;
    std::array<FloraGl, floraKinds> flora {};
    GLuint jellyInstanceBuffer = 0;
    GLuint bellBuffer = 0, bellIndexBuffer = 0, bellArray = 0;
    GLuint tendrilBuffer = 0, tendrilIndexBuffer = 0, tendrilArray = 0;
    GLuint zeroArray = 0, zeroBuffer = 0;
    GLuint cellBuffer = 0;
    double bottomBand = -1.0;
    int fineIndexCount = 0, wormIndexCount = 0, bellIndexCount = 0, tendrilIndexCount = 0;
    Target sceneTarget, outputTarget, postTarget; // scene: colour and depth textures; output: a renderbuffer
    int passes = 1;
    tallowby::GpuTimerRing timer;
    double frameMs = -1.0; // smoothed
    std::uint64_t frameCounter = 0;
    double stampMs = 0.0;
    std::string errorText;
    int jelliesPacked = 0; // this drawing's instance count of both jelly draws
    // The program that laid the dashboard over the last drawing (programCount: none).
    int panelDrawn = programCount;
    // The frame's constants (render step 1), kept for the uniforms of its
    // draws (and read by tests).
    struct FrameValues
    {
        double cellX = 0.0, cellZ = 0.0, fracX = 0.0, fracZ = 0.0;
        std::array<double, 3> right {}, up {}, forward {};
        double tanH = 1.0, tanV = 1.0;
        std::array<float, 2> off0 {}, off1 {}, off2 {}, detOff0 {}, detOff1 {}, cauOff1 {}, cauOff2 {}, cauOffW {};
        std::array<float, 2> shaftOff1 {}, shaftOff2 {};
        float rayDrift = 0.0f, rayDrift2 = 0.0f;
        std::array<double, 3> lamp0 {}, lamp1 {}, lampDirection {};
        bool maskOn = false, over = false;
    };
    FrameValues values;

    // Seams for tests and benchmarks: the steady clock the rung blends follow (ms), where the shader
    // texts come from (the embedded resources by default) and whether timer queries may be used.
    std::function<double()> clockMs;
    std::function<std::string (std::string_view path, const tallowby::ShaderSnippets& snippets)> shaderText;
    bool allowTimerQueries = true;

private:
    struct Box
    {
        double radius, below, above;
    };

    void evaluate (int kind, std::int32_t i, std::int32_t j, CellEntry& entry);
    bool buildObjects();
    void buildArt();
    void buildMeshes();
    void probeTimerQueries();
    bool ensureTarget (Target& target, int width, int height, bool depthTexture, bool renderbuffer);
    void beginTiming (bool& queryBegun, bool& cpuTimed);
    void noteFrameTime (double ms);
    bool maskOn (int sceneWidth, int sceneHeight) const;
    void setCommonUniforms (GLuint program) const;
    void setLightUniforms (GLuint program) const;
    void setPanelUniforms (GLuint program) const;
    // Uses a scene program and sets its common and light uniforms; the program.
    GLuint useSceneProgram (int index) const;
    void setMaskScale (GLuint program) const;
    void drawVisitor();

    bool boxHidden (double x0, double x1, double y0, double y1, double z0, double z1) const;

    std::array<Box, placedKindCount> boxes {};
};
} // namespace kestruneamp::fathomel
