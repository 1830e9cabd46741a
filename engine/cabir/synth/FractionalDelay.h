#pragma once

#include <vector>

namespace cabir::synth
{
// The samples delayed by seconds at 48 kHz, by a fraction of a sample if need be, through the
// spectrum of the samples zero-padded to the smallest power of two at least twice their length
// (the shift is circular over that length). A copy for |seconds| < 1e-12.
std::vector<double> fractionalDelay (const std::vector<double>& samples, double seconds);
} // namespace cabir::synth
