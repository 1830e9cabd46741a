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

// The sum, on the frequencies, of the measured curves of the sections placed "pre" (placement 0)
// or "post" (placement 1) at their values, each with its trusted range and held flat below 50 Hz;
// empty when no section contributes. A section read without a value gets an empty one in values.
std::vector<double> summedSectionCurve (const std::vector<Section>& sections, TextMap& values, int placement,
                                        const std::vector<double>& frequencies);

// The measured dry path of a blend on its grid, with its trusted range and held flat below 50 Hz;
// false when the blend has no grid or its curve does not fit it.
bool blendDryCurve (const Blend& blend, std::vector<double>& curve, std::vector<double>& frequencies);
} // namespace wendmark::rigplayer
