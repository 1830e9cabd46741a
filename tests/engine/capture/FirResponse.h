#pragma once

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

// The level in dB of an FIR's response at a frequency, summed tap by tap.
namespace capture::testing
{
inline double responseDb (const std::vector<float>& taps, double f, double fs)
{
    std::complex<double> sum = 0.0;
    for (std::size_t n = 0; n < taps.size(); ++n)
        sum += static_cast<double> (taps[n]) * std::polar (1.0, -2.0 * std::numbers::pi * f * static_cast<double> (n) / fs);
    return 20.0 * std::log10 (std::abs (sum));
}
} // namespace capture::testing
