#include "TunerAnalysis.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace kestruneamp
{
void TunerAnalysis::fft (Complex* data, int n) noexcept
{
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    for (int i = 1, j = 0; i < n; ++i)
    {
        int bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (data[i], data[j]);
    }
    for (int span = 2; span <= n; span <<= 1)
    {
        const int half = span / 2;
        const int step = maxFftSize / span;
        for (int block = 0; block < n; block += span)
            for (int j = 0; j < half; ++j)
            {
                const Complex t = complexProduct (twiddles[static_cast<std::size_t> (j * step)], data[block + j + half]);
                const Complex a = data[block + j];
                data[block + j] = a + t;
                data[block + j + half] = a - t;
            }
    }
    workDone += 2.5 * n * bits;
}

TunerAnalysis::Complex TunerAnalysis::directTransform (double hz, std::int64_t start, std::int32_t length) noexcept
{
    // Both the frequency's phasor and the Hann window's cosine turn by a fixed step per sample.
    const double w = -2.0 * std::numbers::pi * hz / decimatedRate;
    const Complex step { std::cos (w), std::sin (w) };
    const double wh = 2.0 * std::numbers::pi / length;
    const Complex windowStep { std::cos (wh), std::sin (wh) };
    Complex phasor { 1.0, 0.0 }, window { 1.0, 0.0 }, sum {};
    for (std::int32_t n = 0; n < length; ++n)
    {
        const auto x = static_cast<double> (history[static_cast<std::size_t> ((start + n) % historySize)]);
        sum += x * (0.5 - 0.5 * window.real()) * phasor;
        phasor *= step;
        window *= windowStep;
    }
    workDone += 8.0 * length;
    return sum;
}
} // namespace kestruneamp
