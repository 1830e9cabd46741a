#pragma once

#include "SharedTables.h"

// The keys of the console editions' channel state and the console's machine settings. Each name
// binds to the one shared table while the program loads and never changes afterwards.
namespace kestruneamp::channels
{
namespace keys
{
// The node type of one channel's (or channel pair's) remembered settings, a child of the lineup node.
inline const juce::Identifier& channel = tables::shared().consoleKeys.channel;

// Lineup node: "active" (int, the current channel), "cabinet_slot" (int, the current slot of a
// lineup's own cabinet list; also kept per "channel" node), "preset" (string, the current channel
// preset's name) and "presetSound" (string, the sound digest taken when "preset" was set).
inline const juce::Identifier& active = tables::shared().consoleKeys.active;
inline const juce::Identifier& cabinetSlot = tables::shared().consoleKeys.cabinetSlot;
inline const juce::Identifier& preset = tables::shared().consoleKeys.preset;
inline const juce::Identifier& presetSound = tables::shared().consoleKeys.presetSound;

// "channel" node: "i" (int, the channel, the even one of a pair), "played" (int, the channel of a
// pair that was playing when the node was written) and "cabinet" (string, the channel's user
// impulse response).
inline const juce::Identifier& index = tables::shared().consoleKeys.index;
inline const juce::Identifier& played = tables::shared().consoleKeys.played;
inline const juce::Identifier& cabinet = tables::shared().consoleKeys.cabinet;
} // namespace keys

// The four channel switches "fat", "bright", "depth" and "presence" (bool, false when missing),
// kept on the lineup node for the playing channel and on "channel" nodes for the others.
inline const std::array<juce::Identifier, 4>& switchKeys = tables::shared().consoleKeys.switchKeys;

// "knob_1" to "knob_6" (double), the tone-knob positions of a paired lineup, indexed by knob 0 to 5.
// States written before the sixth knob was remembered lack "knob_6": it reads as absent.
inline const std::array<juce::Identifier, 6>& knobKeys = tables::shared().consoleKeys.knobKeys;

// The tone knobs of a channel whose device has no controls of its own, indexed by knob 0 to 2.
inline const juce::StringArray& defaultToneNames = tables::shared().consoleKeys.defaultToneNames;
} // namespace kestruneamp::channels

namespace kestruneamp::face
{
namespace keys
{
// Machine settings of the console: "drive_steps" (bool), "capture_folder" and "cab_folder"
// (string: the folder of the capture or cabinet last saved).
inline const juce::Identifier& driveSteps = tables::shared().consoleKeys.driveSteps;
inline const juce::Identifier& captureFolder = tables::shared().consoleKeys.captureFolder;
inline const juce::Identifier& cabFolder = tables::shared().consoleKeys.cabFolder;
} // namespace keys

namespace defaults
{
inline constexpr bool driveSteps = false; // the drive control turns smoothly
} // namespace defaults

// "Smoothly" (0, "drive_steps" false) and "In steps" (1, "drive_steps" true).
inline const juce::StringArray& driveTurnChoices = tables::shared().consoleKeys.driveTurnChoices;

// The folder a chooser opens in for a stored "capture_folder" or "cab_folder": the stored path
// when it names an existing folder, else the user's Documents folder (a missing key, an empty
// value and a folder deleted since all land there).
juce::File chooserFolder (const juce::var& stored);
} // namespace kestruneamp::face
