#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

namespace kestruneamp
{
// The edition-dependent defaults of the parameter layouts. Built on the stack while a processor is
// constructed, handed to the layouts by reference and read only there. The main layout reads the
// processor's record (after the edition's adjustment); each edition's parameter addition builds a
// record of its own for the shared block parameters.
struct LayoutOptions
{
    std::optional<juce::String> defaultDevice; // id of the device preamp_device starts on; none: the layout's own
    juce::String reverbType { "Plate" };       // name of the default reverb type
    float reverbMix = 30.0f;
    float delayMix = 0.0f;
    std::int32_t stereoMode = 0; // 0 "Mono", 1 "Stereo", 2 "Stereo Space"
    bool delayOn = true;
    bool reverbOn = true;
    float compMix = 0.5f;
    bool bassLpfOn = false;
    bool compOn = true;
    bool filterPresent = true;
    bool reverbPresent = false;
    float ampEqB1Hz = 400.0f; // Hz
    float ampBlendWet = 1.0f;
    float outBoost = 3.0f;  // dB
    bool bassChain = false; // the device positions follow the default device
};
} // namespace kestruneamp
