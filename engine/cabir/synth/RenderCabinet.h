#pragma once

#include "cabir/CabRender.h"
#include "cabir/State.h"
#include "cabir/synth/PairRenderer.h"
#include "chain/BiquadDesign.h"

#include <vector>

namespace cabir::synth
{
// The whole cabinet render: the recipe table for the box, one model run per microphone through
// the cache, the two microphones aligned, shifted, level-matched and mixed, the description's EQ,
// the mix levelled to a peak of 0.5 and written as a 24-bit mono 48 kHz WAV image. Live renders
// use half the transform (8192 points against 16384). A mix that is not finite gives an empty
// result (null wav) and leaves nothing in the cache. The model's exceptions (allocation, the
// second microphone's thread) come out of here. Runs on the synthesis worker.
kestruneamp::CabRender renderCabinet (PairRenderer& cache, const cabir::State& description, bool live);

// The sections of a description's output EQ, in the order they run: the high-pass cut (at most
// 21.6 kHz), the low-pass cut below 21.6 kHz, then each bell of at least 0.05 dB below 21.6 kHz.
// Empty when the EQ is off.
std::vector<Biquad> outputEqSections (const cabir::State::Eq& eq);
} // namespace cabir::synth
