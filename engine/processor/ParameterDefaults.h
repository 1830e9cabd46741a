#pragma once

#include "capture/RigRecords.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

// Small services beside the main parameter layout that share its parameter IDs: the amp block's
// defaults for a fresh device, the value each parameter is reset to, and the amp-EQ band IDs.
// Message thread.
namespace kestruneamp::params
{
// The defaults of preamp_meas1..6 (positions 0..1 of the device's first six tone sections) and of
// preamp_sel1, preamp_sel2 (indices of the default values of its first two selector controls).
struct DevicePositions
{
    std::array<float, 6> positions { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
    std::array<std::int32_t, 2> selectors { 0, 0 };
};

// The settings a device's rig marks as default, read from its first neural-capture unit. Never
// fails: a chain without such a unit gives the plain defaults.
DevicePositions positionDefault (const std::vector<wendmark::rigplayer::RigUnit>& chain);

// The normalised value a parameter is reset to. Five parameters reset to fixed values that ignore
// the edition's layout options (the device to the given device number); every other one to its
// own default.
float resetValue (const juce::RangedAudioParameter& parameter, std::int32_t deviceNumber);

// "preamp_eq_b1_db" .. "preamp_eq_b3_q" for band indices 0 to 2.
juce::String eqBandDbId (std::int32_t band);
juce::String eqBandHzId (std::int32_t band);
juce::String eqBandQId (std::int32_t band);
} // namespace kestruneamp::params
