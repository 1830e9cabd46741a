#include "TunerAnalysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace kestruneamp
{
namespace
{
struct Line
{
    std::int32_t harmonic = 0;
    double hz = 0.0, amplitude = 0.0;
};

// A peak bin refined on the logs of its magnitude and its neighbours'.
Line refinePeak (const std::vector<double>& magnitude, int k, double binWidth) noexcept
{
    const double lm = std::log (magnitude[static_cast<std::size_t> (k - 1)] + 1e-300);
    const double l0 = std::log (magnitude[static_cast<std::size_t> (k)] + 1e-300);
    const double lp = std::log (magnitude[static_cast<std::size_t> (k + 1)] + 1e-300);
    const double curvature = lm - 2.0 * l0 + lp;
    const double delta = curvature < 0.0 ? std::clamp (0.5 * (lm - lp) / curvature, -0.5, 0.5) : 0.0;
    return { 0, (k + delta) * binWidth, std::exp (l0 - 0.25 * (lm - lp) * delta) };
}

std::int64_t atLeast0 (std::int64_t n) noexcept { return std::max<std::int64_t> (n, 0); }
} // namespace

bool TunerAnalysis::isStableLine (double hz, double amplitude) noexcept
{
    const auto& s = humStretch;
    const int top = s.fftSize / 2;
    const auto magnitudeAt = [&] (double f) { return humMagnitudes[static_cast<std::size_t> (std::clamp (static_cast<int> (std::lround (f / s.binWidth)), 0, top))]; };
    std::array<double, 4> around { magnitudeAt (hz - 4.0 / s.seconds), magnitudeAt (hz - 6.0 / s.seconds),
                                   magnitudeAt (hz + 4.0 / s.seconds), magnitudeAt (hz + 6.0 / s.seconds) };
    std::sort (around.begin(), around.end());
    const double noise = 0.5 * (around[0] + around[1]) + 1e-12;
    if (! (amplitude > 3.16 * noise))
        return false;
    if (! (amplitude > s.length * floorAmplitude / 16.0))
        return false;
    const double first = std::abs (directTransform (hz, s.start, s.half));
    const double second = std::abs (directTransform (hz, s.start + s.half, s.half));
    if (! (first > 0.0 && second > 0.0))
        return false;
    return std::abs (20.0 * std::log10 (second / first)) <= 10.0 * noise / amplitude + 0.1;
}

void TunerAnalysis::searchHum() noexcept
{
    const double fd = decimatedRate;
    const auto now = static_cast<std::int64_t> (decimatedCount);
    humLastRun = now;

    const std::int64_t end = atLeast0 (now - std::lround (0.05 * fd));
    std::int64_t start = std::max (atLeast0 (end - std::lround (0.6 * fd)), atLeast0 (now - (historySize - 1)));
    if (onsetSeen)
        start = std::max (start, lastOnset + std::lround (0.1 * fd));
    if (start >= end)
        return;
    const auto length = static_cast<std::int32_t> (end - start);
    if (length < std::lround (0.35 * fd))
        return;
    const std::int32_t half = length / 2;

    double p1 = 0.0, p2 = 0.0;
    for (std::int32_t n = 0; n < length; ++n)
    {
        const auto x = static_cast<double> (history[static_cast<std::size_t> ((start + n) % historySize)]);
        (n < half ? p1 : p2) += x * x;
    }
    // Only the quiet well below the last note is searched, so that hum is not taken from a note.
    if (notePeakValid && (p1 + p2) / length > notePeak * std::pow (10.0, -3.5))
        return;
    if (p1 + p2 <= 0.0)
    {
        humHz = 0.0;
        humMask = 0;
        return;
    }
    if (std::abs (10.0 * std::log10 ((p2 / (length - half) + 1e-30) / (p1 / half + 1e-30))) > 0.25)
        return;

    int n = 2;
    while (n < std::min (4 * length, maxFftSize))
        n <<= 1;
    const double wh = 2.0 * std::numbers::pi / length;
    for (std::int32_t i = 0; i < length; ++i)
    {
        const auto x = static_cast<double> (history[static_cast<std::size_t> ((start + i) % historySize)]);
        humSpectrum[static_cast<std::size_t> (i)] = x * (0.5 - 0.5 * std::cos (wh * i));
    }
    std::fill (humSpectrum.begin() + length, humSpectrum.begin() + n, Complex {});
    fft (humSpectrum.data(), n);
    for (int k = 0; k <= n / 2; ++k)
        humMagnitudes[static_cast<std::size_t> (k)] = std::abs (humSpectrum[static_cast<std::size_t> (k)]);
    const double bin = fd / n;
    const double seconds = length / fd;
    humStretch = { start, length, half, n, seconds, bin };

    double bestHz = 0.0, bestEnergy = 0.0;
    std::int32_t bestCount = 0, bestMask = 0;
    for (const double base : { 50.0, 60.0 })
    {
        std::array<Line, 20> kept {};
        int keptCount = 0;
        for (int j = 1; j <= 20 && base * j <= upperLimit; ++j)
        {
            const int lo = std::max (1, static_cast<int> (std::ceil ((base * j - 0.3 * j) / bin)));
            const int hi = std::min (n / 2 - 1, static_cast<int> (std::floor ((base * j + 0.3 * j) / bin)));
            int peak = -1;
            for (int k = lo; k <= hi; ++k)
            {
                const double m = humMagnitudes[static_cast<std::size_t> (k)];
                if (m >= humMagnitudes[static_cast<std::size_t> (k - 1)] && m >= humMagnitudes[static_cast<std::size_t> (k + 1)]
                    && (peak < 0 || m > humMagnitudes[static_cast<std::size_t> (peak)]))
                    peak = k;
            }
            if (peak < 0)
                continue;
            Line line = refinePeak (humMagnitudes, peak, bin);
            line.harmonic = j;
            if (isStableLine (line.hz, line.amplitude))
                kept[static_cast<std::size_t> (keptCount++)] = line;
        }

        // Fit one fundamental to the lines, dropping the worst until every line lies on it.
        double fundamental = 0.0;
        while (keptCount > 0)
        {
            double num = 0.0, den = 0.0;
            for (int i = 0; i < keptCount; ++i)
            {
                const auto& l = kept[static_cast<std::size_t> (i)];
                const double a2 = l.amplitude * l.amplitude;
                num += l.harmonic * l.hz * a2;
                den += static_cast<double> (l.harmonic) * l.harmonic * a2;
            }
            fundamental = num / den;
            int worst = 0;
            double worstResidual = -1.0;
            for (int i = 0; i < keptCount; ++i)
            {
                const auto& l = kept[static_cast<std::size_t> (i)];
                const double residual = std::abs (l.hz - l.harmonic * fundamental);
                if (residual > worstResidual)
                {
                    worstResidual = residual;
                    worst = i;
                }
            }
            if (worstResidual <= 0.25 / seconds)
                break;
            std::copy (kept.begin() + worst + 1, kept.begin() + keptCount, kept.begin() + worst);
            --keptCount;
        }
        if (keptCount == 0)
            continue;

        std::int32_t count = keptCount, mask = 0;
        double energy = 0.0;
        for (int i = 0; i < keptCount; ++i)
        {
            const auto& l = kept[static_cast<std::size_t> (i)];
            energy += l.amplitude * l.amplitude;
            mask |= 1 << l.harmonic;
        }
        // Harmonics too weak to make a peak of their own may still be confirmed on the fitted
        // series by the direct transform.
        for (int g = 1; g <= 20 && g * fundamental <= upperLimit; ++g)
        {
            if ((mask & (1 << g)) != 0)
                continue;
            const double hz = g * fundamental;
            const double m = std::abs (directTransform (hz, start, length));
            const auto magnitudeAt = [&] (double f) { return humMagnitudes[static_cast<std::size_t> (std::clamp (static_cast<int> (std::lround (f / bin)), 0, n / 2))]; };
            if (m >= magnitudeAt (hz - 0.35 / seconds) && m >= magnitudeAt (hz + 0.35 / seconds) && isStableLine (hz, m))
            {
                mask |= 1 << g;
                ++count;
                energy += m * m;
            }
        }
        if (count > bestCount || (count == bestCount && energy > bestEnergy))
        {
            bestCount = count;
            bestEnergy = energy;
            bestHz = fundamental;
            bestMask = mask;
        }
    }
    humHz = bestCount > 0 ? bestHz : 0.0;
    humMask = bestMask;
}
} // namespace kestruneamp
