#pragma once

#include "capture/DeviceLibrary.h"
#include "capture/RigRecords.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// The words and plate facts the editors show for a captured device: what each position of a tone
// switch does, how a captured setting is written, where the factory data belongs, and the
// device plate (its circuit parts, heading lines and fact lines). Free of any editor class, so the
// faceplate, the consoles and the web export share them. Message thread.
namespace kestruneamp
{
// "BRIGHT:   OFF  flat   ·   ON  more highs": per position, the bands of at least 0.5 dB.
juce::String describeToneSwitch (const juce::String& name,
                                 const std::vector<wendmark::rigplayer::Section::Position>& positions);

// A number or on/off is written after the setting's name ("GAIN 7"), any other word alone; upper case.
juce::String settingText (const juce::String& name, const juce::String& value);
// "on", "off" in any case, or a non-empty run of "0123456789.+-" (surrounding blanks ignored).
bool isPlainSetting (const juce::String& value);

// The candidate factory data folders, one per line; and whether the factory folder exists.
juce::String factoryFolderText();
bool factoryDataPresent();

// The kinds of part a device's circuit names; 0 is none (such an entry is dropped).
enum CircuitKind : std::int32_t
{
    noCircuitKind = 0,
    tubeKind = 1,
    bjtKind = 2,
    fetKind = 3,
    dspKind = 4,
    diodeKind = 5,
    icKind = 6,
    transformerKind = 7,
    tapeKind = 8
};

// One entry of a device's circuit: a kind and how many of it (1 to 12), in the order the circuit
// text names them.
struct CircuitPart
{
    std::int32_t kind = noCircuitKind;
    std::int32_t count = 1;

    bool operator== (const CircuitPart&) const = default;
};

// "tube:3, fet, ic:0" gives {tube, 3}, {fet, 1}: unknown names and counts below 1 are dropped,
// counts above 12 cut to 12.
std::vector<CircuitPart> parseCircuit (const juce::String& circuit);

// The largest group of a unit's capture files that share every setting but the dial's: how many
// captures lie along the dial. 0 without a dial name or files.
int capturesOnDial (const wendmark::rigplayer::RigUnit& unit, const juce::String& dialName);

// What the device plate prints: the heading lines (name, make, circuit, captures on the dial) and
// the fact lines (year and serial, where designed and made, who captured it).
struct PlateLines
{
    juce::StringArray heading;
    juce::StringArray facts;
};

// The plate of a device (null: no device, no name, make or facts) with its loaded unit (null:
// none loaded, no circuit or captures line) whose dial control is dialName.
PlateLines plateLines (const device::DeviceLibrary::Pack* device, const wendmark::rigplayer::RigUnit* loaded,
                       const juce::String& dialName);
} // namespace kestruneamp
