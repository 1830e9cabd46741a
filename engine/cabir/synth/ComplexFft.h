#pragma once

#include <complex>
#include <vector>

namespace cabir::synth
{
// The physical model's own radix-2 complex transform in double precision. The size is the
// vector's, a power of two. Forward uses e^(-2 pi j kn/N); inverse uses e^(+2 pi j kn/N) and
// divides by N, so an inverse after a forward gives the data back.
void complexFft (std::vector<std::complex<double>>& data, bool inverse);
} // namespace cabir::synth
