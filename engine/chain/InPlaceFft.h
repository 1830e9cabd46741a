#pragma once

#include <complex>
#include <cstdint>

namespace kestruneamp
{
// In-place radix-2 complex FFT for measuring spectra off the audio path (the cabinet levelling,
// the capture player's section curves, the scopes). n must be a power of two; below 2 the data
// stays as it is. Unscaled both ways: an inverse after a forward gives n times the input.
// Allocates nothing.
void fftInPlace (std::complex<float>* data, std::int32_t n, bool inverse) noexcept;
} // namespace kestruneamp
