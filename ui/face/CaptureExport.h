#pragma once

#include "capture/DeviceLibrary.h"

#include <juce_core/juce_core.h>

#include <optional>

// What the drive menu's export writes: the capture of the current device nearest the drive
// position, as the model file the device stores (a packed capture unpacked to its NAM JSON text),
// under a name that says where on the dial it was taken. Nothing is rendered or fitted again.
// Message thread (it reads the capture synchronously).
namespace kestruneamp::face
{
// The dial position at which the named capture was taken, as a clock-face hour above 0 and at
// most 12: from the first file record of that name taken at 0 dB input whose setting of the dial's
// control is a plain number; 0 (unknown) when none qualifies or the dial has no sweep.
double captureClock (const wendmark::rigplayer::RigUnit& unit, const std::string& name);

// The file name's clock part: "-3h" at 3, "-3h30" at 3.5, "-12h" at 12, "-12h15" at 0.25;
// empty for an unknown position (0 or below).
juce::String clockPart (double clock);

// The capture to export and the file name suggested for it.
struct CaptureExport
{
    juce::MemoryBlock data;
    juce::String fileName; // product, "-NamA2-", the capture's base name, the clock part, ".nam"
};

// The capture of the device at `selected` (the first device when that lies outside the list):
// of the player's pair of neighbouring file records, the second when the dial position between
// them is above 0.5, else the first. None without devices, without a capture dial, for a record
// outside the unit's files, or when the file is unreadable, empty or a packed capture that does
// not unpack.
std::optional<CaptureExport> captureToExport (const juce::Array<device::DeviceLibrary::Pack>& devices, int selected, int first,
                                              int second, double position, const juce::String& productName);
} // namespace kestruneamp::face
