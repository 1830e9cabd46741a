#pragma once

#include "BlockSwitches.h"
#include "OctaveDivider.h"

#include <cstdint>

namespace kestruneamp
{
// The octave parameters as the processor reads them.
struct OctaveParameters
{
    float octave = 0.0f;            // `octave`, 0 .. 1
    float toneHz = 120.0f;          // `octave_tone_hz`
    float gateThresholdDb = -50.0f; // `gate_threshold`
    bool bassChain = true;          // the edition's chain kind is bass
    BlockSwitches octaveSwitches;   // `octave_present`, `octave_on`
    BlockSwitches gateSwitches;     // the GATE block's present and on switches
};

// The processor's octave refresh (audio thread, once per block and once from prepare). The knob
// sets a level of 1.25 (o^2 + o) / 2; the tracking threshold follows the gate's threshold while
// the GATE block is present and on, else -50 dB. The record is applied only when it differs bit
// for bit from the last one.
class OctaveRefresh
{
public:
    static OctaveDivider::Settings settingsFor (const OctaveParameters& parameters, float lastLevel) noexcept;

    // Returns whether the octave is audible (a level above 0).
    bool apply (OctaveDivider& octave, const OctaveParameters& parameters) noexcept;

    std::uint32_t applicationCount() const noexcept { return applications; }
    const OctaveDivider::Settings& lastApplied() const noexcept { return last; }

private:
    OctaveDivider::Settings last { 1.25f, 120.0f, 25.0f, -50.0f };
    bool applied = false;
    std::uint32_t applications = 0;
};
} // namespace kestruneamp
