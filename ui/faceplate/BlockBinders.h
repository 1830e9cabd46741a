#pragma once

// The small binders the faceplate applies to the widgets of several blocks: the amount rail, the
// plain value rail, the edit-gesture hook, the block menu at a point, and the meter functions of
// the guard blocks. Message thread only.

#include "GuardRail.h"

#include <functional>

namespace kestruneamp
{
class AmpProcessor;
class LevelMeters;

namespace bass
{
// Fader style named `name` in the accent colour, value text shown, grip 46 wide; the value as a
// whole percent ("25%"), typed numbers in percent.
void asBassAmount (GuardRail& rail, const juce::String& name);
// The value as a whole percent without a unit, typed numbers in percent.
void asBassRail (GuardRail& rail);

// The hook a drag or edit calls with true when it starts and false when it ends: the outermost
// begin opens a workspace edit, the matching end records it as one undo step; nested pairs count,
// and a call while the workspace is busy does nothing.
std::function<void (bool)> editGestureHook (AmpProcessor& processor);

// Opens the block menu of the label at the block (the point is not used).
std::function<void (juce::Point<int>)> blockMenuAtPoint (juce::AudioProcessorValueTreeState& state,
                                                         juce::Component& block, const juce::String& label);

// The guard lamps' levels, 0 for no activity: the gate's gain in dB over -40 (0 while the input is
// at or below -89.5 dB), the limiter's gain reduction in dB over -6.
float gateMeter (const LevelMeters& meters);
float limitMeter (const LevelMeters& meters);
} // namespace bass
} // namespace kestruneamp
