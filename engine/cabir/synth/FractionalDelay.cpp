#include "FractionalDelay.h"

#include "ComplexFft.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace cabir::synth
{
std::vector<double> fractionalDelay (const std::vector<double>& samples, double seconds)
{
    if (std::abs (seconds) < 1e-12 || samples.empty())
        return samples;

    std::size_t n = 1;
    while (n < 2 * samples.size())
        n *= 2;
    std::vector<std::complex<double>> spectrum (n, 0.0);
    for (std::size_t i = 0; i < samples.size(); ++i)
        spectrum[i] = samples[i];
    complexFft (spectrum, false);

    for (std::size_t kk = 1; kk <= n / 2; ++kk)
        spectrum[kk] *= std::polar (1.0, -2.0 * std::numbers::pi * 48000.0 * static_cast<double> (kk) * seconds / static_cast<double> (n));
    for (std::size_t kk = 1; kk < n / 2; ++kk)
        spectrum[n - kk] = std::conj (spectrum[kk]);
    spectrum[n / 2].imag (0.0);
    complexFft (spectrum, true);

    std::vector<double> out (samples.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = spectrum[i].real();
    return out;
}
} // namespace cabir::synth
