#pragma once

#include "Biquad.h"
#include "CookbookBiquad.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace kestruneamp
{
// The first-order low-pass or high-pass by the bilinear transform, for k = tan(pi f / rate):
// b0 = 1/(1 + k) (high-pass) or k/(1 + k) (low-pass), a1 = (k - 1)/(k + 1).
Biquad bilinearFirstOrder (bool highPass, double k) noexcept;
} // namespace kestruneamp

namespace cabir::synth
{
using Biquad = kestruneamp::Biquad;

// A section from the Audio EQ Cookbook: "hp", "lp", "peak", "lowshelf" or "highshelf", matched as
// whole strings. Any other type gives a pass-through section.
Biquad designBiquad (std::string_view type, double f0, double q, double gainDb, double sampleRate);

// Appends the sections of a Butterworth cut filter at 48 kHz: one first-order section for slopes
// up to 6 dB per octave, none for 7 to 11, and slope/12 second-order sections from 12 on.
void addCutSections (std::vector<Biquad>& sections, bool highPass, std::int32_t slope, double hz);
} // namespace cabir::synth
