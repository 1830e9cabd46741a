#pragma once

#include "Biquad.h"

#include <array>

namespace kestruneamp
{
// The section designs of the amp EQ and of the cut filters that other stages share. Except for
// the bilinear first-order high-pass (BiquadDesign.h), poles come from the analog prototype by
// the matched-z mapping and numerators are solved so the digital magnitude equals the analog one
// at DC, at Nyquist and at the corner (for bells, at the centre). Frequencies are clamped to
// [10 Hz, 0.49 * rate] first. Not the cookbook: its bilinear sections cramp the response towards
// Nyquist, which these matched designs avoid.
namespace eqdesign
{
double clampFrequency (double hz, double rate) noexcept;

// The stages of a cut filter (high-pass or low-pass) of the given slope in dB per octave
// (6, 12, 18, 24 or 48; anything else is 12): four coefficient sets and how many are used.
struct CutStages
{
    std::array<Biquad, 4> coeffs;
    int used = 0;
};
CutStages cutStages (bool highPass, int slopeDbPerOctave, double hz, double rate) noexcept;

// The low shelf with gain dB below the corner; the high shelf with gain dB above it.
Biquad lowShelf (double gainDb, double hz, double rate) noexcept;
Biquad highShelf (double gainDb, double hz, double rate) noexcept;

// One matched peaking section with linear gain g; a cut is the exact inverse of the boost.
Biquad bell (double hz, double rate, double q, double linearGain) noexcept;

// 20 log10 |H(e^jw)| at frequency hz (the magnitude floored at 1e-12).
double responseDb (const Biquad& c, double hz, double rate) noexcept;
} // namespace eqdesign
} // namespace kestruneamp
