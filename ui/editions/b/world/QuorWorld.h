#pragma once

#include "editions/b/world/QuorCellMemo.h"
#include "editions/b/world/QuorSky.h"
#include "editions/b/world/QuorTerrain.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Edition B's world model: the volcanic moon around one closed road, generated once (its maps,
// sites, plumes, fountains, flows, hardware and bases) and then stepped by the drive. It makes no
// GL call; the renderer uploads its maps as they are. Render thread only.
namespace kestruneamp::quor
{
struct Patera
{
    std::string name;
    double arcFraction = 0.0;
    double offset = 0.0;
    double floorRadius = 0.0;
    double wallWidth = 0.0;
    double depth = 0.0;
    double rimHeight = 0.0;
    double lakeFraction = 0.0;
    double wakeLevel = 0.0;
    bool primary = false;
    bool byRoad = false;
    bool skylight = false;
    std::int32_t index = 0;
    double x = 0.0, z = 0.0;
    double plainHeight = 0.0;
    double outerRadius = 0.0;
    double lakeRadius = 0.0;
};

struct Plume
{
    std::string name;
    bool polar = false;
    double bearing = 0.0;
    double centreDistance = 0.0;
    double arcFraction = 0.0;
    double offset = 0.0;
    double height = 0.0;
    double wakeLevel = 0.0;
    bool peleType = false;
    double idleLevel = 0.0;
    double tableArc = -1.0;
    bool hasTableArc = false;
    std::int32_t seed = 0;
    double x = 0.0, z = 0.0;
    double ventHeight = 0.0;
    std::int32_t historyRow = 0;
    double ringRadius = 0.0;
    double nearestArc = 0.0;
    double roadDistance = 0.0;
};

struct LavaFountain
{
    std::int32_t patera = 0;
    double along = 0.0;
    double height = 0.0;
    double wakeLevel = 0.0;
    std::int32_t seed = 0;
    double x = 0.0, z = 0.0;
    double y = 0.0; // the lake's surface
    std::int32_t historyRow = 0;
};

struct FlowPoint
{
    double x, z, width;
};

struct LavaFlow
{
    std::vector<FlowPoint> points;
    double freshness = 0.0;
    bool roadside = false;
};

struct FlowSource
{
    double x = 0.0, z = 0.0;
    double heading = 0.0; // direction (cos, sin) in x, z
    double width = 0.0;
    double length = 0.0;
    double freshness = 0.0;
    double seed = 0.0;
    bool roadside = false;
    std::int32_t patera = -1;
};

// One piece of hardware, as the scene's own placement writes them too.
struct HardwarePlacement
{
    std::int32_t kind = 0;
    double x = 0.0, z = 0.0;
    double y = 0.0;
    double yaw = 0.0;
    double scale = 1.0;
    double leanX = 0.0, leanZ = 0.0;
    std::uint8_t engulfed = 0;
    std::uint8_t present = 0;
    double group = 0.0;
    double part = 0.0;
    double seed = 0.0;
};

inline constexpr int hardwareKinds = 10;

// A rock the scene placed in a 4.5 m cell: where, how turned and sized, its tint.
struct RockPlacement
{
    double x = 0.0, z = 0.0, y = 0.0;
    double yaw = 0.0;
    double scaleX = 0.0, scaleY = 0.0, scaleZ = 0.0;
    double tint = 0.0;
};

// A lava lake or fountain that may light the frame.
struct LavaLightCandidate
{
    double x = 0.0, y = 0.0, z = 0.0;
    double reach = 0.0;
    double strength = 0.0;
    Vec3 colour {};
    double distance = 0.0;
    double importance = 0.0;
};

// A plume hull waiting for its place in the frame's draw order.
struct HullCandidate
{
    std::array<float, 12> hull {};
    bool aroundCamera = false;
    double distance = 0.0;
};

struct HardwareSite
{
    double arc = 0.0;
    std::vector<HardwarePlacement> pieces;
    std::string name;
};

struct Base
{
    std::string name;
    double arc = 0.0;
    double reach = 75.0;
    double radius = 0.0;
    std::vector<HardwarePlacement> pieces;
};

// One bass-hit burst of lava; its age is negative while it waits to start.
struct Burst
{
    double x = 0.0, y = 0.0, z = 0.0;
    double age = 0.0;
    double strength = 0.0;
    double size = 0.0;
    std::int32_t seed = 0;
};

// The live bursts, oldest first, in a fixed buffer so that a hit on the render thread allocates
// nothing: at most 6 are kept, and a hit adds at most 3 before the oldest are trimmed.
class BurstList
{
public:
    static constexpr std::size_t kept = 6;
    static constexpr std::size_t capacity = kept + 3;

    std::size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    void clear() noexcept { count = 0; }
    // Ignored when full (it never is: a hit trims back to `kept`).
    void push (const Burst& burst) noexcept;
    void popFront() noexcept;
    Burst& operator[] (std::size_t i) noexcept { return items[i]; }
    const Burst& operator[] (std::size_t i) const noexcept { return items[i]; }
    Burst* begin() noexcept { return items.data(); }
    Burst* end() noexcept { return items.data() + count; }
    const Burst* begin() const noexcept { return items.data(); }
    const Burst* end() const noexcept { return items.data() + count; }

private:
    std::array<Burst, capacity> items {};
    std::size_t count = 0;
};

// A drive-off from PARK in progress.
struct Launch
{
    double elapsed = 0.0;
    double startSpeed = 0.0;
    double startOffset = 0.0;
    std::int32_t gear = 1;
    double duration = 4.0;
};

inline constexpr int activityRows = 32;
inline constexpr int activityTicks = 256;

struct QuorWorld
{
    // Generated once (the maps in the layout the GPU takes: row-major, row = z, four channels).
    bool generated = false;
    std::vector<float> baseMap;
    std::vector<float> roadMap;
    std::vector<std::uint8_t> detailMap;
    std::vector<std::uint8_t> noiseMap;
    std::vector<std::uint8_t> cellsMap;
    std::vector<std::uint8_t> featureMap;
    std::vector<std::uint8_t> activityHistory;
    std::vector<double> roadProfile;
    std::vector<Patera> paterae;
    std::vector<Plume> plumes;
    std::vector<LavaFountain> fountains;
    std::vector<LavaFlow> lavaFlows;
    std::vector<HardwareSite> hardwareSites;
    std::vector<Base> bases;
    double skylightArc = 0.0;

    // Running state, stepped by the drive.
    double travel = 0.0;
    double lateralOffset = 1.9;
    double lateralVelocity = 0.0;
    double cameraX = 0.0, cameraZ = 0.0;
    double heading = 0.0;
    double pitch = -0.03490658503988659;
    double eyeHeight = 0.0;
    double odometer = 0.0;
    double clock = 0.0;
    double speed = 4.5;
    double tilt = 0.0;
    double smoothedDrive = 0.0, smoothedBlend = 1.0;
    double smoothedSnow = 0.2;
    SkyState sky = startSky();
    double sunK = 1.0;
    double darkness = 0.0;
    double dashboardDaylight = 1.0;
    double activityLevel = 0.18;
    double activityDrive = 0.0;
    double hitAge = 10000.0, hitStrength = 0.0;
    std::int32_t hitCount = 0;
    BurstList bursts;
    double dialReading = 0.13, dialRate = 0.0;
    double hitEnergy = 0.0;
    double dialWander = 0.0;
    std::int32_t wanderCounter = 0;
    double driveTarget = 0.0, blendTarget = 1.0, snowTarget = 0.2;
    std::int32_t gear = 1;
    bool parked = false, lastParked = false;
    std::optional<Launch> launch;
    std::int32_t lastTick = -1;

    // The scene's state, kept between frames (render thread): the hardware about the camera by kind,
    // placed anew only when the camera enters another 70 m cell, and the memos of the cells decided.
    std::array<std::vector<HardwarePlacement>, hardwareKinds> hardwareByKind;
    std::optional<CellKey> hardwareCellKey;
    // About one 70 m cell in 125 holds a piece, and under a third of the 4.5 m cells a rock: the
    // lists of things are reserved far above what a full memo is expected to hold.
    CellMemo<HardwarePlacement> hardwareMemo { 40000, 1024 };
    CellMemo<RockPlacement> rockMemo { 30000, 12000 };
    // Scratch lists of the frame's sorts, reserved once.
    std::vector<LavaLightCandidate> lightScratch;
    std::vector<HullCandidate> hullScratch;

    // Runs every phase once; a second call does nothing. An allocation failure passes on and
    // leaves `generated` clear, so a later call starts again.
    void generate();
    // Puts the rover (and the camera) on the road from the travel, offset and speed.
    void placeRover() noexcept;
    // The lowest ground among (x, z) and its ring of 8 points at radius ρ.
    double lowestGround (double x, double z, double radius) const noexcept;
    // Stamps a ring deposit into one 1024 × 1024 float layer of the feature grid.
    static void stampRing (std::vector<float>& layer, double x, double z, double radius, double width, double fill, double strength);

    // The phases, in the order `generate` runs them; public so that each can be measured and
    // checked on its own.
    void makeBaseMap();
    void makeDetailMap();
    void makeNoiseMap();
    void makeCellsMap();
    void makeRoadProfile();
    void makePaterae();
    // Whether a skylight candidate at (x, z) is accepted; the generation passes the standard test.
    using SkylightTest = bool (*) (const QuorWorld&, double x, double z);
    static bool standardSkylightTest (const QuorWorld& world, double x, double z);
    void placeSkylight (SkylightTest accept = &standardSkylightTest);
    void makeRoadMap();
    void makePlumes();
    void makeFountains();
    void makeFlowsAndFeatureMap();
    void makeHardwareSites();
    void makeBases();
    void makeActivityHistory();
    void resetRunningState();

    // The sky's derived values as the step refreshes them.
    void refreshSky();
};

// Traces one flow source across the plain; a trace of fewer than three points becomes no flow.
LavaFlow traceFlow (const QuorWorld& world, const FlowSource& source);

// A bass hit of a strength (clamped to [0, 1], not-a-number counting as 0).
void spawnBursts (QuorWorld& world, double strength) noexcept;
// Writes column `tick` of every plume's and fountain's history row from the activity level.
void recordActivity (QuorWorld& world, int tick) noexcept;
// Brings the derived state in line after a change of gear or a rebuild.
void settleWorld (QuorWorld& world) noexcept;

// The dial needle's resting place without hits: a slow tremble around 0.13 plus the wander.
double dialIdleTarget (const QuorWorld& world) noexcept;

// The gear's speed: 4.5 m/s in gear 1 (or below), 9.5 m/s in gear 2 (or above).
double gearSpeedOf (int gear) noexcept;
// The activity history's tick of a clock: four a second, modulo 256 (0 when not finite).
int activityTick (double clock) noexcept;
} // namespace kestruneamp::quor
