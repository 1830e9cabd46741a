#pragma once

#include <cstdint>
#include <vector>

namespace cabir::synth
{
// A mono 48 kHz WAV file image of integer 24-bit samples: values clamped to [-1, 8388607/8388608],
// scaled by 2^23 and rounded half away from zero, with a zero pad byte after an odd data size.
std::vector<std::uint8_t> wavImage24 (const std::vector<float>& samples);
} // namespace cabir::synth
