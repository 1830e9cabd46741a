#include "analysis/TunerAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

using kestruneamp::TunerAnalysis;
using Complex = std::complex<double>;

TEST (TunerSpectrum, theTransformMatchesANaiveDftAtEverySizeAndCountsItsWork)
{
    auto analysis = std::make_unique<TunerAnalysis>();
    analysis->prepare (48000.0);
    std::mt19937 random (7);
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    int log2n = 1;
    for (int n = 2; n <= TunerAnalysis::maxFftSize; n *= 2, ++log2n)
    {
        std::vector<Complex> data (static_cast<std::size_t> (n));
        for (auto& x : data)
            x = { value (random), value (random) };

        // The reference sums with exact angles, one table entry per residue of k n mod N.
        std::vector<Complex> turn (static_cast<std::size_t> (n));
        for (int m = 0; m < n; ++m)
            turn[static_cast<std::size_t> (m)] = std::polar (1.0, -2.0 * std::numbers::pi * m / n);
        std::vector<Complex> reference (static_cast<std::size_t> (n));
        double largest = 0.0;
        for (int k = 0; k < n; ++k)
        {
            Complex sum {};
            for (int i = 0; i < n; ++i)
                sum += data[static_cast<std::size_t> (i)] * turn[static_cast<std::size_t> ((static_cast<std::int64_t> (k) * i) % n)];
            reference[static_cast<std::size_t> (k)] = sum;
            largest = std::max (largest, std::abs (sum));
        }

        const double before = analysis->workDone;
        analysis->fft (data.data(), n);
        EXPECT_EQ (analysis->workDone - before, 2.5 * n * log2n) << n;
        double error = 0.0;
        for (int k = 0; k < n; ++k)
            error = std::max (error, std::abs (data[static_cast<std::size_t> (k)] - reference[static_cast<std::size_t> (k)]));
        EXPECT_LE (error, 1e-9 * largest) << n;
    }
}

TEST (TunerSpectrum, theDirectTransformGivesTheWindowedBinAcrossTheHistoryWrapAndCountsItsWork)
{
    auto analysis = std::make_unique<TunerAnalysis>();
    analysis->prepare (44100.0);
    std::mt19937 random (3);
    std::normal_distribution<double> noise (0.0, 0.3);
    for (auto& x : analysis->history)
        x = static_cast<float> (noise (random));

    // A stretch of 3,000 samples that runs over the end of the history, padded to 8,192.
    const std::int64_t start = TunerAnalysis::historySize - 1000;
    const int length = 3000, n = 8192;
    std::vector<Complex> spectrum (static_cast<std::size_t> (n));
    for (int i = 0; i < length; ++i)
        spectrum[static_cast<std::size_t> (i)] = analysis->history[static_cast<std::size_t> ((start + i) % TunerAnalysis::historySize)]
                                                 * (0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * i / length));
    analysis->fft (spectrum.data(), n);

    for (const int bin : { 0, 1, 37, 1000, 4095 })
    {
        const double before = analysis->workDone;
        const Complex x = analysis->directTransform (bin * analysis->decimatedRate / n, start, length);
        EXPECT_EQ (analysis->workDone - before, 8.0 * length);
        EXPECT_LE (std::abs (x - spectrum[static_cast<std::size_t> (bin)]), 1e-9 * std::abs (spectrum[static_cast<std::size_t> (bin)]) + 1e-10) << bin;
    }
}

TEST (TunerSpectrum, aPeakBetweenBinsIsPlacedWithinATwentiethOfABin)
{
    // The core's first pass over 4,096 decimated samples, its transform padded to 8,192.
    auto analysis = std::make_unique<TunerAnalysis>();
    analysis->prepare (48000.0);
    const int length = 4096, n = 8192;
    const double binHz = analysis->decimatedRate / n;
    for (const double bin : { 300.3, 450.7 })
    {
        for (int i = 0; i < length; ++i)
            analysis->history[static_cast<std::size_t> (i)] = static_cast<float> (0.5 * std::sin (2.0 * std::numbers::pi * bin * i / n + 0.3));
        analysis->windowStart = 0;
        analysis->windowLength = length;
        analysis->analysisRunning = true;
        analysis->pass = analysis->stage = 0;
        analysis->estimatePitch();
        ASSERT_EQ (analysis->fftSize, n);

        double nearest = 1e9;
        for (int k = 0; k < analysis->peakCount; ++k)
            if (std::abs (analysis->peaks[static_cast<std::size_t> (k)].frequency - bin * binHz) < std::abs (nearest - bin * binHz))
                nearest = analysis->peaks[static_cast<std::size_t> (k)].frequency;
        EXPECT_NEAR (nearest / binHz, bin, 0.05) << bin;
    }
}
