#include "CompressorCharacter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestruneamp
{
std::array<double, CompressorCharacter::halfBandTaps> CompressorCharacter::halfBand() noexcept
{
    constexpr double pi = std::numbers::pi;
    std::array<double, halfBandTaps> h {};
    double sum = 0.0;
    for (int i = 0; i < halfBandTaps; i += 2)
    {
        const double x = (i - 15) / 2.0;
        const double w = 0.42 - 0.5 * std::cos (2.0 * pi * i / 30.0) + 0.08 * std::cos (4.0 * pi * i / 30.0);
        h[static_cast<std::size_t> (i)] = w * std::sin (pi * x) / (pi * x) / 2.0;
        sum += h[static_cast<std::size_t> (i)];
    }
    for (int i = 0; i < halfBandTaps; i += 2)
        h[static_cast<std::size_t> (i)] *= 0.5 / sum;
    h[15] = 0.5;
    return h;
}

void CompressorCharacter::prepare (double rate) noexcept
{
    sampleRate = rate;
    rmsCoefficient = 1.0 - std::exp (-1.0 / (0.01 * rate));
    peakReleaseCoefficient = 1.0 - std::exp (-1.0 / (0.1 * rate));
    taps = halfBand();
    for (std::size_t j = 0; j < evenTaps.size(); ++j)
        evenTaps[j] = taps[2 * j];
    clear();
}

void CompressorCharacter::clear() noexcept
{
    u = meanSquare = memory = colourPeak = darkLow = 0.0;
    recent.clear();
    shapedFirst.clear();
    shapedSecond.clear();
}

void CompressorCharacter::start (double gainReductionDb) noexcept
{
    u = std::max (gainReductionDb, 0.0);
    memory = colourPeak = darkLow = 0.0;
    recent.clear();
    shapedFirst.clear();
    shapedSecond.clear();
}

void CompressorCharacter::run (const float* key, float* signal, float* trace, int n) noexcept
{
    const auto& s = settings;
    const double half = s.kneeHalfWidth;
    const auto knee = [half] (double t) {
        if (t <= -half)
            return 0.0;
        if (t >= half)
            return t;
        return (t + half) * (t + half) / (4.0 * half);
    };

    for (int i = 0; i < n; ++i)
    {
        const double x = key[i];
        double level;
        if (s.rmsDetector)
        {
            meanSquare += (x * x - meanSquare) * rmsCoefficient;
            level = 10.0f * std::log10 (static_cast<float> (std::max (meanSquare, 1e-14)));
        }
        else
        {
            level = 20.0f * std::log10 (std::max (static_cast<float> (std::fabs (x)), 1e-7f));
        }
        if (! std::isfinite (level))
            level = -140.0;

        double v, k;
        if (s.feedback)
        {
            const double t = level - u - s.threshold;
            v = std::min ((s.ratio - 1.0) * knee (t), 60.0);
            k = 1.0 + (s.ratio - 1.0) * std::clamp ((t + half) / (2.0 * half), 0.0, 1.0);
        }
        else
        {
            v = std::min ((1.0 - 1.0 / s.ratio) * knee (level - s.threshold), 60.0);
            k = 1.0;
        }

        const bool twoStage = s.secondReleaseCoefficient > 0.0;
        if (u < v)
        {
            u += (v - u) * (s.attackCoefficient / k);
        }
        else
        {
            const double floor = twoStage ? std::max (memory, v) : v;
            if (floor < u)
                u += (floor - u) * (s.releaseCoefficient / k);
        }
        if (twoStage)
        {
            if (memory <= v)
                memory += std::max (u - memory, 0.0) * s.memoryCoefficient;
            else
                memory += (v - memory) * (s.secondReleaseCoefficient / k);
        }

        double y = signal[i] * std::exp (static_cast<float> (-u) * 0.11512925f);
        const double r = std::clamp (u / 12.0, 0.0, 1.0);

        if (s.colourDrive > 0.0)
        {
            const double* newest = recent.push (y);
            const double a = 2.0 * evenTapSum (newest);
            const double b = newest[7];
            const double drive = s.colourDrive * r;
            const auto shape = [this, drive] (double z) {
                // A pure third harmonic of a steady sine, scaled by the gain reduction.
                const double m = std::fabs (z);
                colourPeak = m > colourPeak ? m : colourPeak + (m - colourPeak) * peakReleaseCoefficient;
                if (! (drive > 0.0 && colourPeak > 1e-9))
                    return 0.0;
                const double q = z / colourPeak;
                return -drive * colourPeak * (q * q * q - 0.75 * q);
            };
            const double* first = shapedFirst.push (shape (a));
            const double* second = shapedSecond.push (shape (b));
            y += taps[15] * first[7] + evenTapSum (second);
        }

        if (s.darkeningCoefficient > 0.0)
        {
            darkLow += s.darkeningCoefficient * (y - darkLow);
            y += r * (darkLow - y);
        }

        signal[i] = static_cast<float> (y);
        trace[i] = static_cast<float> (-u);
    }
}
} // namespace kestruneamp
