#pragma once

#include "LayoutOptions.h"
#include "ParameterFactory.h"

namespace kestruneamp::params
{
// The choice indices of bass_hpf and bass_lpf.
enum class BassHpf
{
    fiveStrings = 0,
    fourStrings = 1
};
enum class BassLpf
{
    fingers = 0,
    slap = 1
};

// Appends the forty parameters of the effect blocks that the main layout does not hold:
// compressor, octave, envelope filter, chorus, the in-strip switches, amp blend, cabinet mix and
// the bass filters. Six defaults come from the options (compOn, compMix, filterPresent,
// reverbPresent, ampBlendWet, bassLpfOn), so editions differ only there.
void addBlockParameters (Layout& layout, const LayoutOptions& options);
} // namespace kestruneamp::params
