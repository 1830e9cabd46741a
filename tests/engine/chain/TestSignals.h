#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace kestrune::testing
{
// n samples of a sine, starting `offset` samples into it.
inline std::vector<float> sine (int n, double hz, double amplitude, double rate, int offset = 0)
{
    std::vector<float> x (static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t> (i)] = static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * hz * (offset + i) / rate));
    return x;
}

// The level of `out` against `in` from sample `from` on, in dB.
inline double levelRatioDb (const std::vector<float>& in, const std::vector<float>& out, std::size_t from)
{
    double a = 0.0, b = 0.0;
    for (std::size_t i = from; i < in.size() && i < out.size(); ++i)
    {
        a += double (in[i]) * in[i];
        b += double (out[i]) * out[i];
    }
    return 10.0 * std::log10 (b / a);
}
} // namespace kestrune::testing
