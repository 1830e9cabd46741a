#include "InPlaceFft.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace kestruneamp
{
void fftInPlace (std::complex<float>* data, std::int32_t n, bool inverse) noexcept
{
    if (data == nullptr || n < 2)
        return;

    for (std::int32_t i = 1, j = 0; i < n; ++i)
    {
        std::int32_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
            std::swap (data[i], data[j]);
    }

    // The twiddle runs in double precision across a block, so that long blocks do not drift;
    // each butterfly uses it rounded to single precision.
    for (std::int32_t length = 2; length <= n; length <<= 1)
    {
        const double angle = (inverse ? 2.0 : -2.0) * std::numbers::pi / length;
        const double stepRe = std::cos (angle);
        const double stepIm = std::sin (angle);
        const std::int32_t half = length / 2;

        for (std::int32_t start = 0; start < n; start += length)
        {
            double twRe = 1.0, twIm = 0.0;
            for (std::int32_t k = 0; k < half; ++k)
            {
                const float tr = static_cast<float> (twRe), ti = static_cast<float> (twIm);
                const std::complex<float> u = data[start + k];
                const std::complex<float> b = data[start + k + half];
                const std::complex<float> v { b.real() * tr - b.imag() * ti, b.real() * ti + b.imag() * tr };
                data[start + k] = u + v;
                data[start + k + half] = u - v;

                const double re = twRe * stepRe - twIm * stepIm;
                twIm = twRe * stepIm + twIm * stepRe;
                twRe = re;
            }
        }
    }
}
} // namespace kestruneamp
