#include "nam/VectorTanh.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>

namespace nam::activations
{
namespace
{
// Below this magnitude the odd Taylor series to x^9 is accurate to about 1e-14 relative, where
// (e^2x − 1) / (e^2x + 1) would lose digits to the cancellation in e^2x − 1.
constexpr double seriesLimit = 0.0625;
// tanh(x) rounds to ±1 in float from about 9.01 on; clamping keeps e^2x finite for any input.
constexpr double saturation = 10.0;
constexpr long chunk = 64;
} // namespace

void tanh_in_place (float* data, long size)
{
    alignas (32) double x[chunk];
    alignas (32) double e[chunk];

    for (long start = 0; start < size; start += chunk)
    {
        const long n = std::min (chunk, size - start);
        float* values = data + start;

        for (long i = 0; i < n; ++i)
            x[i] = values[i];

        // Eigen's exponential is the only step the compiler cannot vectorise by itself.
        Eigen::Map<Eigen::ArrayXd> (e, n) = (Eigen::Map<const Eigen::ArrayXd> (x, n).max (-saturation).min (saturation) * 2.0).exp();

        // Both forms for every element, then a choice: a loop without branches vectorises.
        for (long i = 0; i < n; ++i)
        {
            const double v = x[i];
            const double s = v * v;
            const double series = v * (1.0 + s * (-1.0 / 3.0 + s * (2.0 / 15.0 + s * (-17.0 / 315.0 + s * (62.0 / 2835.0)))));
            const double exponential = (e[i] - 1.0) / (e[i] + 1.0);
            const double result = std::fabs (v) < seriesLimit ? series : exponential;
            // NaN fails every comparison; hand it back unchanged as the C library does.
            values[i] = static_cast<float> (v == v ? result : v);
        }
    }
}
} // namespace nam::activations
