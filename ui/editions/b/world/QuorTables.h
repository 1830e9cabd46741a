#pragma once

#include <array>
#include <cstdint>

// The fixed tables the world is generated from: the paterae, the plumes, the lava fountains, the
// roadside flow sources, the hardware sites and the bases.
namespace kestruneamp::quor
{
struct PateraRow
{
    const char* name;
    double arcFraction, offset, floorRadius, wallWidth, depth, rimHeight, lakeFraction, wakeLevel;
    bool primary, byRoad;
};

inline constexpr std::array<PateraRow, 8> pateraTable { {
    { "the great patera", 0.3, 345, 240, 16, 7, 2, 0.94, 0, true, false },
    { "the lava lake by the road", 0.09, -62, 46, 7, 2.6, 1.2, 0.9, 0, false, true },
    { "the twin lakes", 0.56, 70, 38, 8, 3.5, 1.4, 0.86, 0.05, false, false },
    { "the twin lakes (west)", 0.575, 152, 34, 8, 4, 1.4, 0.8, 0.15, false, false },
    { "a crusted patera", 0.76, -120, 80, 12, 9, 2, 0.55, 0.35, false, false },
    { "the deep patera", 0.88, 210, 120, 18, 22, 3, 0.7, 0.2, false, false },
    { "a dark patera", 0.18, -300, 95, 14, 12, 2, 0, 1.1, false, false },
    { "a small patera", 0.43, -95, 30, 6, 3, 1, 0.7, 0.25, false, false },
} };

// A polar row is placed by bearing (degrees) and distance from the loop centre, another along the
// loop by arc fraction and offset. A negative table arc means none.
struct PlumeRow
{
    const char* name;
    bool polar;
    double bearingOrArc, distanceOrOffset, height, wakeLevel;
    bool peleType;
    double idleLevel, tableArc;
};

inline constexpr std::array<PlumeRow, 9> plumeTable { {
    { "the great plume (Pele-type)", true, 32, 2300, 470, 0.12, true, 0, 4525 },
    { "the plume beside Jupiter", true, 99, 2555, 380, 0.08, false, 0, -1 },
    { "a plume over the ridge", true, 200, 2150, 380, 0.05, true, 0.06, 1950 },
    { "a plume to the south", true, 262, 2400, 300, 0.42, false, 0, -1 },
    { "a plume by the crusted patera", true, -25, 1850, 260, 0.55, false, 0, -1 },
    { "a near plume", false, 0.66, -330, 240, 0.48, false, 0, 2905 },
    { "a plume inside the loop", true, 150, 330, 290, 0.62, false, 0, -1 },
    { "a plume out west", true, -80, 2600, 420, 0.2, true, 0.05, -1 },
    { "a plume on the plain", false, 0.96, -520, 270, 0.7, false, 0, -1 },
} };

struct FountainRow
{
    std::int32_t patera;
    double along, height, wakeLevel;
};

inline constexpr std::array<FountainRow, 6> fountainTable { {
    { 1, 0.35, 46, 0.55 },
    { 1, -0.25, 30, 0.75 },
    { 2, 0.3, 38, 0.62 },
    { 0, 0.82, 60, 0.58 },
    { 0, 0.55, 44, 0.8 },
    { 7, 0.2, 26, 0.85 },
} };

struct RoadsideFlowRow
{
    double arcFraction, offset, length;
};

inline constexpr std::array<RoadsideFlowRow, 5> roadsideFlowTable { {
    { 0.045, -22, 380 },
    { 0.215, 24, 300 },
    { 0.635, -26, 460 },
    { 0.835, 22, 340 },
    { 0.395, 30, 260 },
} };

struct HardwareSiteRow
{
    double arcFraction;
    int side;
    std::int32_t kind;
    bool large;
};

inline constexpr std::array<HardwareSiteRow, 6> hardwareSiteTable { {
    { 0.055, +1, 0, true },
    { 0.205, -1, 3, false },
    { 0.37, +1, 1, false },
    { 0.535, -1, 2, true },
    { 0.69, +1, 3, false },
    { 0.845, -1, 0, false },
} };

struct BaseRow
{
    const char* name;
    std::int32_t kind;
    bool atLake;
    double arcFraction;
    int side;
    double offset, width, depth;
    bool annex;
    double annexAlong, annexAcross, reach;
};

inline constexpr std::array<BaseRow, 4> baseTable { {
    { "the buried base", 6, false, 0.15, -1, 38, 60, 34, true, 22.5, 22, 90 },
    { "the lava-tube skylight base", 7, false, 0.47, +1, 38, 50, 44, false, 0, 0, 90 },
    { "the lava-lake observatory", 8, true, 0, 0, 0, 0, 0, false, 0, 0, 0 },
    { "the SO2 plant", 9, false, 0.625, +1, 40, 66, 42, true, 10, 24, 100 },
} };
} // namespace kestruneamp::quor
