#pragma once

#include <vector>

// A measured magnitude curve as a minimum-phase FIR, for the rig player's section curves and its
// blend's dry path.
namespace wendmark::rigplayer
{
constexpr int minimumPhaseFirLength = 1024;

// minimumPhaseFirLength taps whose magnitude follows the curve (dB at the given frequencies) at
// the rate; empty when the curve is flat within 0.05 dB or cannot be used.
std::vector<float> designMinimumPhaseFir (const std::vector<double>& curveDb, const std::vector<double>& frequencies, double rate);
} // namespace wendmark::rigplayer
