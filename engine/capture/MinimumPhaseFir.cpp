#include "capture/MinimumPhaseFir.h"
#include "capture/SectionCurves.h"

#include "chain/InPlaceFft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

// A measured magnitude curve as a minimum-phase FIR: the phase comes from the real cepstrum of
// the log magnitude (folded onto positive quefrencies), so the filter adds no more delay than the
// curve itself requires and can sit in the signal path without a latency of its own.
namespace wendmark::rigplayer
{
namespace
{
constexpr int fftSize = 8192;
constexpr int half = fftSize / 2;
constexpr int fadeStart = 768;
constexpr int fadeLength = minimumPhaseFirLength - fadeStart;
constexpr double flatDb = 0.05;
constexpr double magnitudeFloor = 0.00001;

using Spectrum = std::vector<std::complex<float>>;

void inverseScaled (Spectrum& data)
{
    kestruneamp::fftInPlace (data.data(), fftSize, true);
    for (auto& x : data)
        x /= static_cast<float> (fftSize);
}
} // namespace

std::vector<float> designMinimumPhaseFir (const std::vector<double>& curveDb, const std::vector<double>& frequencies, double rate)
{
    if (curveDb.size() < 2 || ! (rate > 0.0) || curveDb.size() != frequencies.size())
        return {};
    double largest = 0.0;
    for (const double db : curveDb)
        largest = std::max (largest, std::abs (db));
    if (largest < flatDb)
        return {};

    std::vector<double> magnitude (half + 1);
    Spectrum spectrum (fftSize);
    for (int k = 0; k <= half; ++k)
    {
        const double db = curveValueAt (curveDb, frequencies, k * rate / fftSize);
        magnitude[static_cast<std::size_t> (k)] = std::pow (10.0, db / 20.0);
        const auto logMagnitude = static_cast<float> (std::log (std::max (magnitude[static_cast<std::size_t> (k)], magnitudeFloor)));
        spectrum[static_cast<std::size_t> (k)] = logMagnitude;
        if (k > 0 && k < half)
            spectrum[static_cast<std::size_t> (fftSize - k)] = logMagnitude;
    }

    // The real cepstrum, folded: causal quefrencies doubled, the others dropped.
    inverseScaled (spectrum);
    for (int n = 0; n < fftSize; ++n)
    {
        const float c = spectrum[static_cast<std::size_t> (n)].real();
        spectrum[static_cast<std::size_t> (n)] = n == 0 || n == half ? c : n < half ? 2.0f * c
                                                                                    : 0.0f;
    }
    kestruneamp::fftInPlace (spectrum.data(), fftSize, false);

    for (int k = 0; k <= half; ++k)
    {
        const auto m = static_cast<float> (magnitude[static_cast<std::size_t> (k)]);
        const float phase = spectrum[static_cast<std::size_t> (k)].imag();
        spectrum[static_cast<std::size_t> (k)] = k == 0 || k == half ? std::complex<float> (m) : std::polar (m, phase);
        if (k > 0 && k < half)
            spectrum[static_cast<std::size_t> (fftSize - k)] = std::conj (spectrum[static_cast<std::size_t> (k)]);
    }
    inverseScaled (spectrum);

    // The last quarter fades out with a raised cosine, so the cut at 1024 taps does not ring.
    std::vector<float> taps (static_cast<std::size_t> (minimumPhaseFirLength));
    for (int n = 0; n < minimumPhaseFirLength; ++n)
    {
        const double fade = n < fadeStart ? 1.0 : (1.0 + std::cos (std::numbers::pi * (n - fadeStart) / fadeLength)) / 2.0;
        taps[static_cast<std::size_t> (n)] = static_cast<float> (spectrum[static_cast<std::size_t> (n)].real() * fade);
    }
    // A curve far beyond any measured level (a corrupt rig) overflows the spectrum; the placement
    // then plays unfiltered rather than noise.
    if (! std::all_of (taps.begin(), taps.end(), [] (float t) { return std::isfinite (t); }))
        return {};
    return taps;
}
} // namespace wendmark::rigplayer
