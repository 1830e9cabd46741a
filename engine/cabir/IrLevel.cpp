#include "cabir/IrLevel.h"

#include "chain/InPlaceFft.h"
#include "chain/WindowedSincResampler.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numeric>

namespace kestruneamp
{
float irLevelGain (const float* samples, std::size_t count, double rate, bool bass)
{
    if (count == 0 || ! (rate > 0.0))
        return 1.0f;

    const double measuredRate = ! bass && rate > 1048576.0 ? 1048576.0 : rate;
    const auto measured = std::min<std::size_t> (count, static_cast<std::size_t> (std::lround (measuredRate)));

    std::size_t n = 256;
    while (n < std::min<std::size_t> (2 * measured, 2097152))
        n *= 2;

    std::vector<std::complex<float>> spectrum (n);
    for (std::size_t i = 0; i < measured; ++i)
        spectrum[i] = samples[i];
    fftInPlace (spectrum.data(), static_cast<std::int32_t> (n), false);

    const std::size_t half = n / 2;
    const std::size_t last = bass ? half - 1 : half;
    double weighted = 0.0, weights = 0.0;
    for (std::size_t k = 1; k <= last; ++k)
    {
        const double power = k < half ? static_cast<double> (std::norm (spectrum[k]))
                                      : static_cast<double> (spectrum[k].real()) * spectrum[k].real();
        const double f = static_cast<double> (k) * rate / static_cast<double> (n);
        const double w = bass ? 1.0 / ((1.0 + std::pow (f / 120.0, 4.0)) * (1.0 + std::pow (40.0 / f, 4.0)))
                              : 1.0 / (1.0 + (f / 2000.0) * (f / 2000.0));
        weighted += w * power;
        weights += w;
    }

    const double mean = weights > 0.0 ? weighted / weights : 0.0;
    if (mean < 1e-6)
        return 1.0f;

    const auto g = static_cast<float> (-10.0 * std::log10 (mean));
    if (g < -30.0f)
        return 0.0316227749f;
    return std::pow (10.0f, std::min (g, 30.0f) / 20.0f);
}

std::vector<float> irAtHostRate (const std::vector<float>& samples, double irRate, double hostRate)
{
    const auto whole = [] (double r) { return r > 0.0 && std::floor (r) == r; };
    std::int64_t pad = 64;
    if (whole (irRate) && whole (hostRate) && hostRate <= 16000000.0 && irRate <= 9.0e15)
    {
        const auto source = static_cast<std::int64_t> (irRate);
        const auto q = source / std::gcd (source, static_cast<std::int64_t> (hostRate));
        if (q <= 65536)
            pad = (64 + q - 1) / q * q;
    }

    const auto n = static_cast<std::int64_t> (samples.size());
    std::vector<float> padded (static_cast<std::size_t> (pad + n + 64), 0.0f);
    std::copy (samples.begin(), samples.end(), padded.begin() + pad);
    const auto resampled = resampleWindowedSinc (padded.data(), static_cast<std::int32_t> (padded.size()), irRate, hostRate,
                                                 { 32, 8.0, 0.95 });

    const double ratio = hostRate / irRate;
    const auto skip = std::llround (static_cast<double> (pad) * ratio);
    const auto count = std::max<long long> (1, std::llround (static_cast<double> (n) * ratio));
    const auto scale = static_cast<float> (irRate / hostRate);

    std::vector<float> cache (static_cast<std::size_t> (count), 0.0f);
    for (long long i = 0; i < count; ++i)
        if (skip + i >= 0 && static_cast<std::size_t> (skip + i) < resampled.size())
            cache[static_cast<std::size_t> (i)] = resampled[static_cast<std::size_t> (skip + i)] * scale;
    return cache;
}
} // namespace kestruneamp
