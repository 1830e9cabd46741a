#pragma once

#include "capture/RigRecords.h"

#include <vector>

// Measured magnitude curves of tone sections and blends: dB values on a grid of frequencies
// spaced logarithmically, and the rules that decide which part of a measurement to trust.
namespace wendmark::rigplayer
{
// Points of a record's grid: 0 (no grid) when it declares fewer than 1, else at least 2.
int gridSize (const Grid& grid);

// The frequencies of a grid, f_lo × (f_hi / f_lo)^(k / (n − 1)); empty without a grid or when its
// frequencies are not all positive finite numbers.
std::vector<double> gridFrequencies (const Grid& grid);

// The curve of n points with the trusted range of its measurement applied: flat (all zeros) for a
// range out of order, held at the range's ends outside it, unchanged without a range.
std::vector<double> withinTrusted (std::vector<double> curve, const Trusted& trusted);

// The curve with the values at frequencies below low held at the first point at or above low, and
// those above high at the last point at or below high; flat when low ≥ high; unchanged when the
// two lists differ in length.
std::vector<double> holdOutside (std::vector<double> curve, const std::vector<double>& frequencies, double low, double high);

// The curve read at frequency f, linearly in log frequency between its points; held at its first
// and last value outside them.
double curveValueAt (const std::vector<double>& curve, const std::vector<double>& frequencies, double f);
} // namespace wendmark::rigplayer
