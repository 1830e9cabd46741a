#include "BandLevel.h"

#include "ComplexFft.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace cabir::synth
{
double bandLevel (std::uint32_t n, const std::vector<double>& samples)
{
    std::vector<std::complex<double>> spectrum (n, 0.0);
    const std::size_t count = std::min<std::size_t> (n, samples.size());
    for (std::size_t i = 0; i < count; ++i)
        spectrum[i] = samples[i];
    complexFft (spectrum, false);

    double energy = 1e-30;
    const std::uint64_t first = static_cast<std::uint64_t> (n) * 500 / 48000;
    const std::uint64_t last = static_cast<std::uint64_t> (n) * 2000 / 48000;
    for (std::uint64_t kk = first; kk <= last && kk < n; ++kk)
        energy += std::norm (spectrum[kk]);
    return std::sqrt (energy);
}
} // namespace cabir::synth
