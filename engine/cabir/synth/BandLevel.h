#pragma once

#include <cstdint>
#include <vector>

namespace cabir::synth
{
// The level of the band from 500 Hz to 2 kHz at 48 kHz: sqrt (1e-30 + sum |X_kk|^2) over the bins
// floor (N 500/48000) ... floor (N 2000/48000) of the first min (N, length) samples zero-padded to
// N, a power of two.
double bandLevel (std::uint32_t n, const std::vector<double>& samples);
} // namespace cabir::synth
