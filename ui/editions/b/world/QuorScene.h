#pragma once

#include "editions/b/world/QuorWorld.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// One rendered frame of edition B's world as the render passes take it: the values every world
// shader reads as uniforms (camera, clocks, the light of the Sun, the giant and the lava, the
// hardware's work lamps, the paterae, the moons, the flash of a bass hit) and the instance lists
// that change with the camera (hardware of ten kinds, rocks, plume hulls and the particle emitters
// of plumes, fountains and bursts). Built on the render thread by `buildSceneFrame`; no GL call.
namespace kestruneamp::quor
{
using Float2 = std::array<float, 2>;
using Float3 = std::array<float, 3>;
using Float4 = std::array<float, 4>;
using Double2 = std::array<double, 2>;
using Double4 = std::array<double, 4>;

inline constexpr int maxHardwarePerKind = 256;
inline constexpr int maxRocksPerList = 700;
inline constexpr int maxHulls = 24;
inline constexpr int maxEmitters = 24;
inline constexpr int maxLavaLights = 2;
inline constexpr int maxLamps = 6;
inline constexpr int maxPaterae = 12;

// The work lamp's size of each hardware kind (m).
inline constexpr std::array<double, hardwareKinds> kindLampSize { 12, 14, 16, 16, 22, 12, 26, 26, 26, 26 };

// The frame's uniforms, in the order the passes hand them over. "Relative" positions are world
// positions minus `origin`.
struct SceneValues
{
    Double2 origin {};
    Float2 cameraFraction {};
    Float3 cameraRelative {};
    std::array<Double2, 3> layerOffsets {};
    Double2 forward {};
    double time = 0.0;
    double hitAge = 0.0;
    Vec3 sunDirection {};
    Vec3 sunColour {};
    Vec3 giantSunlitColour {};
    Vec3 giantShine {};
    Vec3 airglow {};
    double sunVisible = 0.0;
    double dark = 0.0;
    double air = 0.0;
    double flat = 0.0;
    double exposureDivisor = 0.0;
    Vec3 keyDirection {};
    Vec3 keyColour {};
    double keyStrength = 0.0;
    Vec3 ambientDirection {};
    Vec3 ambientColour {};
    Double4 terminator {}; // the key's height, its way (two values), its disc's half width
    Vec3 sunUp {};
    Vec3 farColour {};
    double giantExposure = 0.0;
    double separation = 0.0;
    double giantTime = 0.0;
    double aurora = 0.0, flux = 0.0;
    std::array<Float4, 2> moons {};
    std::array<Float3, 2> moonColours {};
    std::array<Float4, 4> lavaLights {};
    std::array<Float4, 4> lavaLightColours {};
    std::int32_t lavaLightCount = 0;
    std::array<Float4, maxLamps> lamps {};
    std::int32_t lampCount = 0;
    Vec3 lampColour {};
    Double4 lampBox {}; // minimum x, z and maximum x, z (relative)
    Vec3 lavaAmbient {};
    std::array<Float4, maxPaterae> calderaA {};
    std::array<Float4, maxPaterae> calderaB {};
    std::array<Float4, maxPaterae> calderaC {};
    std::int32_t calderaCount = 0;
    double snow = 0.0;
    double travel = 0.0;
    double speed = 0.0;
    Vec3 sunInView {};
};

// Each hardware kind's pieces: 8 floats a piece (x, y, z relative, yaw, scale, lean x, lean z,
// seed); the first `shown` are in view, the rest up to `cast` only throw shadows into it.
struct HardwareInstances
{
    std::int32_t shown = 0;
    std::int32_t cast = 0;
    std::vector<float> instances;
};

// 12 floats: vent x, vent height, vent z (relative), plume height, ring radius, dust tint, history
// row, seed, foot glow, flight time, 0, 0.
using HullInstance = std::array<float, 12>;
// 12 floats: x, y, z (relative), kind (0 plume, 1 fountain, 2 burst), height, tint or spread, seed,
// history row, foot glow, age, strength, 0.
using EmitterInstance = std::array<float, 12>;

struct SceneFrame
{
    SceneValues values;
    std::array<HardwareInstances, hardwareKinds> hardware;
    std::vector<float> bigRocks;   // 8 floats a rock: x, y, z relative, yaw, three scales, tint
    std::vector<float> smallRocks; // the rocks whose x scale is below 0.45
    std::vector<HullInstance> hulls;
    std::int32_t hullsAroundCamera = 0;
    std::vector<EmitterInstance> vents;
    std::vector<EmitterInstance> fountains;
    std::vector<EmitterInstance> bursts;

    // Zeroes the values and empties the lists, keeping their storage.
    void reset() noexcept;
};

// Fills a frame from the world: the value block, the lights and paterae, the hardware (placed anew
// when the camera's 70 m cell changed) and its culling, the rocks, the hulls and emitters. The
// frame's lists keep their storage from one call to the next, so after the first frames nothing is
// allocated. A camera that is not finite leaves the frame empty.
void buildSceneFrame (SceneFrame& frame, QuorWorld& world);

// The 70 m cell holding a point, as `hardwareCellKey` keeps it.
CellKey hardwareCellOf (double x, double z) noexcept;
// The decision for one 70 m cell and one 4.5 m cell (what the memos remember): its piece or rock,
// or none.
std::optional<HardwarePlacement> decideHardwareCell (const QuorWorld& world, std::int64_t column, std::int64_t row) noexcept;
std::optional<RockPlacement> decideRockCell (const QuorWorld& world, std::int64_t column, std::int64_t row) noexcept;
// Files a rock (at a relative position) into the frame's big or small list; a full list takes no
// more.
void fileRock (SceneFrame& frame, const RockPlacement& rock) noexcept;
// Whether a history row has been awake in its last 64 s (holds a value of 2 or more).
bool historyRowAwake (const QuorWorld& world, std::int32_t row) noexcept;

// The value block's parts (steps of `buildSceneFrame`).
void fillCameraAndLight (SceneValues& values, const QuorWorld& world);
void fillLavaLightsAndLamps (SceneValues& values, QuorWorld& world);
void fillPaterae (SceneValues& values, const QuorWorld& world) noexcept;
void fillMoonsGlowAndTravel (SceneValues& values, const QuorWorld& world) noexcept;
void fillSunInView (SceneValues& values, const QuorWorld& world) noexcept;
} // namespace kestruneamp::quor
