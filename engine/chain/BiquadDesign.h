#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace cabir::synth
{
// One second-order section, normalised so that a0 = 1:
// y = b0·x + b1·x[-1] + b2·x[-2] - a1·y[-1] - a2·y[-2]. First-order sections leave b2 and a2 at 0.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// A section from the Audio EQ Cookbook: "hp", "lp", "peak", "lowshelf" or "highshelf", matched as
// whole strings. Any other type gives a pass-through section.
Biquad designBiquad (std::string_view type, double f0, double q, double gainDb, double sampleRate);

// Appends the sections of a Butterworth cut filter at 48 kHz: one first-order section for slopes
// up to 6 dB per octave, none for 7 to 11, and slope/12 second-order sections from 12 on.
void addCutSections (std::vector<Biquad>& sections, bool highPass, std::int32_t slope, double hz);
} // namespace cabir::synth
