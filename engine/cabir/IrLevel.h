#pragma once

#include <cstddef>
#include <vector>

namespace kestruneamp
{
// The gain that brings a cabinet response's weighted mean spectral power to 0 dB, within
// +-30 dB, measured over at most its first second. The bass chain weighs the band around 40 to
// 120 Hz where a bass cabinet carries its weight; the other chains weigh everything below
// 2 kHz. 1 for an empty or near-silent response. Message thread (allocates the transform).
float irLevelGain (const float* samples, std::size_t count, double rate, bool bass);

// The stored response brought to the host rate for the cabinet, before shaping: padded so the
// resampled response starts exactly on an output sample where the rates allow it, resampled with
// the windowed-sinc kernel and scaled by irRate / hostRate so that its level does not follow the
// rate. Zeros where the resampler refuses.
std::vector<float> irAtHostRate (const std::vector<float>& samples, double irRate, double hostRate);
} // namespace kestruneamp
