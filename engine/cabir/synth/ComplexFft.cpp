#include "ComplexFft.h"

#include <cstddef>
#include <numbers>
#include <utility>

namespace cabir::synth
{
void complexFft (std::vector<std::complex<double>>& data, bool inverse)
{
    const std::size_t n = data.size();
    if (n < 2)
        return;

    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
            std::swap (data[i], data[j]);
    }

    for (std::size_t length = 2; length <= n; length <<= 1)
    {
        const double angle = (inverse ? 2.0 : -2.0) * std::numbers::pi / static_cast<double> (length);
        const std::complex<double> step = std::polar (1.0, angle);
        const std::size_t half = length / 2;
        for (std::size_t start = 0; start < n; start += length)
        {
            std::complex<double> twiddle = 1.0;
            for (std::size_t k = 0; k < half; ++k)
            {
                const std::complex<double> u = data[start + k];
                const std::complex<double> v = data[start + k + half] * twiddle;
                data[start + k] = u + v;
                data[start + k + half] = u - v;
                twiddle *= step;
            }
        }
    }

    if (inverse)
    {
        const double scale = 1.0 / static_cast<double> (n);
        for (auto& value : data)
            value *= scale;
    }
}
} // namespace cabir::synth
