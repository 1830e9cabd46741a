#pragma once

#include <complex>

namespace cabir::synth
{
struct RenderContext;

// H_mic: the microphone's high-pass, its top (a first-order corner, else a second-order
// low-pass) and its presence sections.
std::complex<double> microphoneFilters (const RenderContext& context, double f);
} // namespace cabir::synth
