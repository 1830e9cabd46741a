#pragma once

#include "capture/RigRecords.h"

#include <string>
#include <vector>

// How a unit's controls choose its captures: the gain control spreads the captures taken at the
// other controls' current settings along a dial, and the plan names the pair around a dial value;
// any other control picks the capture whose recorded settings fit best.
namespace wendmark::rigplayer
{
// The captures along the gain dial for the current settings, and the pair around a value.
struct GainPlan
{
    struct Entry
    {
        int file = -1;
        double position = 0.0;
    };

    std::vector<Entry> entries; // ascending position
    int loIndex = -1;
    int hiIndex = -1;
    double indexFraction = 0.0;
    double indexOvershootDb = 0.0;
    int loFile = -1;
    int hiFile = -1;
    double fraction = 0.0;
    double overshootDb = 0.0;
    double value = 0.0;
};

// The gain plan of a unit at a dial value: its captures at the other controls' settings, the pair
// around the value with the share of the upper one (a crossfade of width × the gap around the
// crossover point, a hard switch for width 0), and the level beyond the outermost capture. Without
// a dial, the capture taken at exactly these settings.
GainPlan planGain (const RigUnit& unit, const TextMap& settings, const std::string& gainControlName, double value,
                   double crossoverPoint, double width, double overshootPerStep);

// Switches one control to a value and picks the capture that fits best; settings become that
// capture's. Null, with settings as they were, when no capture has that value.
const CaptureFile* matchFile (const RigUnit& unit, TextMap& settings, const std::string& control, const std::string& text);
} // namespace wendmark::rigplayer
