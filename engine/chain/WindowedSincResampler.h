#pragma once

#include <cstdint>
#include <vector>

namespace kestruneamp
{
// The shape of the resampling kernel. Every caller in the system passes { 32, 8.0, 0.95 }.
struct ResampleSpec
{
    std::int32_t halfWidth = 32; // taps on each side of the output position
    double beta = 8.0;           // Kaiser window shape; a negative value means 8
    double cutoff = 0.95;        // pass band as a fraction of the lower Nyquist; outside (0, 1] means 0.95
};

// Converts a block of samples (an impulse response) from one rate to another with a
// Kaiser-windowed sinc kernel. Output sample j sits at input position (j + 0.5)/r - 0.5, with
// r = target / source, so both grids share their centre; the edges are not renormalised.
//
// Empty for a null or empty input, a rate that is not a positive finite number, an output above
// 16,777,216 samples, a half width above 4096 or a beta above 53. Message thread only: it
// allocates its output and a kernel cache (bounded to 1,048,576 weights per call).
std::vector<float> resampleWindowedSinc (const float* input, std::int32_t count, double sourceRate,
                                         double targetRate, ResampleSpec spec);
} // namespace kestruneamp
