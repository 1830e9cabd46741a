#pragma once

#include "Biquad.h"

#include <cstdint>
#include <numbers>
#include <string_view>
#include <vector>

namespace kestruneamp
{
// The Audio EQ Cookbook's (Bristow-Johnson) section shapes.
enum class CookbookShape
{
    lowPass,
    highPass,
    peak,
    lowShelf,
    highShelf
};

// The Q of a lone second-order Butterworth section, 1/sqrt 2, written so that 2q is exactly sqrt 2.
inline constexpr double butterworthQ = std::numbers::sqrt2 / 2.0;

// A cookbook section with A = 10^(gainDb/40), w = 2 pi f0/rate and alpha in its Q form
// sin w / (2q), all coefficients divided by a0; the shelves use the term 2 sqrt(A) alpha. The
// gain matters only for the peak and the shelves. The one set of these formulas in the engine:
// the cabinet synthesis, the rig player's EQ bands, the high/low-pass filters, the compressor's
// detector and the time effects' wet high-pass all design through it. Allocates nothing.
Biquad cookbookBiquad (CookbookShape shape, double f0, double q, double gainDb, double sampleRate) noexcept;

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
