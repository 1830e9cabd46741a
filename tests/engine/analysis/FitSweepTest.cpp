#include "analysis/FitSweep.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

using kestruneamp::FitSweep;
using kestruneamp::PartialTrack;
using kestruneamp::StringHypothesis;

TEST (FitSweep, threeSweepsPullEveryPartialOfAStringOntoItsMeasuredFrequency)
{
    const double turn = 6.283185307179586476925;
    const double rate = 2400.0, f0 = 55.3, b = 2.0e-4;
    const int length = 2048, fftSize = 4096, partials = 6;
    auto partialHz = [&] (int k) { return k * f0 * std::sqrt (1.0 + b * k * k); };

    std::mt19937 random (3);
    std::normal_distribution<double> gauss (0.0, 1.0e-4);
    std::vector<double> signal (length);
    for (int n = 0; n < length; ++n)
    {
        signal[static_cast<std::size_t> (n)] = gauss (random);
        for (int k = 1; k <= partials; ++k)
            signal[static_cast<std::size_t> (n)] +=
                0.3 / k * std::exp (-n / (1.5 * rate)) * std::cos (turn * partialHz (k) / rate * n + 0.7 * k);
    }
    std::vector<std::complex<double>> spectrum (fftSize / 2 + 1);
    for (int k = 0; k <= fftSize / 2; ++k)
        for (int n = 0; n < length; ++n)
            spectrum[static_cast<std::size_t> (k)] += signal[static_cast<std::size_t> (n)] * (0.5 - 0.5 * std::cos (turn * n / length))
                                                      * std::polar (1.0, -turn * k * n / fftSize);

    // Stage 0's predictions: harmonic, except partial 4 which starts twenty bins off, beyond what a sweep can walk.
    std::vector<PartialTrack> tracks;
    for (int k = 1; k <= partials; ++k)
    {
        PartialTrack track;
        track.string = 1;
        track.harmonic = k;
        track.omega = turn * k * f0 / rate + (k == 4 ? 20.0 * turn / length : 0.0);
        track.alpha = 1.0 / (1.5 * rate);
        tracks.push_back (track);
    }
    std::vector<StringHypothesis> hypotheses (2);
    hypotheses[1].state = 1;
    const double targets[2] = { 41.2, 55.0 };

    kestruneamp::PartialFit fit;
    fit.prepare();
    fit.spectrum = spectrum.data();
    fit.passLength = length;
    fit.fftSize = fftSize;
    fit.noisePower = 1.0e-8 * 3.0 * length / 8.0;
    fit.fitNoiseScale = fit.noisePower * 0.5 * fftSize / length;
    fit.tracks = tracks.data();
    fit.trackCount = partials;
    FitSweep sweeps;
    sweeps.prepare();
    sweeps.fit = &fit;
    sweeps.hypotheses = hypotheses.data();
    sweeps.targets = targets;
    sweeps.stringCount = 2;
    sweeps.decimatedRate = rate;
    {
        kestrune::testing::ScopedAllocationCounter counter;
        while (sweeps.sweep < 3)
        {
            sweeps.groupTracks();
            while (! sweeps.fitNextGroup())
            {
            }
        }
        EXPECT_EQ (counter.count(), 0);
    }
    EXPECT_EQ (sweeps.groupCount, partials); // the partials lie far apart: one group each
    for (const auto& track : tracks)
    {
        ASSERT_TRUE (std::isfinite (track.omegaVariance)) << track.harmonic;
        const double hz = track.omega * rate / turn;
        const double sigmaHz = std::sqrt (track.omegaVariance) * rate / turn;
        EXPECT_LT (sigmaHz, 0.01) << track.harmonic;
        EXPECT_LE (std::abs (hz - partialHz (track.harmonic)), std::max (4.0 * sigmaHz, 1.0e-4)) << track.harmonic;
        EXPECT_GT (track.priorOmegaSigma, 0.0);
    }
}
