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

namespace
{
constexpr double sweepTurn = 6.283185307179586476925;
constexpr double sweepRate = 2400.0; // decimated rate
constexpr int sweepLength = 2048;
constexpr int sweepFftSize = 4096;

double stiffHz (double f0, int k)
{
    return k * f0 * std::sqrt (1.0 + 2.0e-4 * k * k);
}

// Plucked strings (fundamental, partial count) in faint noise, Hann-windowed and transformed, with
// stage 0's tracks at the harmonic predictions; runs the three sweeps of a pass.
struct SweepPass
{
    std::vector<std::pair<double, int>> strings;
    std::vector<std::complex<double>> spectrum = std::vector<std::complex<double>> (sweepFftSize / 2 + 1);
    std::vector<PartialTrack> tracks;
    std::vector<StringHypothesis> hypotheses = std::vector<StringHypothesis> (4);
    double targets[4] = { 41.2, 55.0, 73.4, 98.0 };
    kestruneamp::PartialFit fit;
    FitSweep sweeps;

    explicit SweepPass (std::vector<std::pair<double, int>> played) : strings (std::move (played))
    {
        std::mt19937 random (3);
        std::normal_distribution<double> gauss (0.0, 1.0e-4);
        std::vector<double> signal (sweepLength);
        for (int n = 0; n < sweepLength; ++n)
        {
            signal[static_cast<std::size_t> (n)] = gauss (random);
            for (const auto& [f0, count] : strings)
                for (int k = 1; k <= count; ++k)
                    signal[static_cast<std::size_t> (n)] +=
                        0.3 / k * std::exp (-n / (1.5 * sweepRate)) * std::cos (sweepTurn * stiffHz (f0, k) / sweepRate * n + 0.7 * k + f0);
        }
        for (int k = 0; k <= sweepFftSize / 2; ++k)
            for (int n = 0; n < sweepLength; ++n)
                spectrum[static_cast<std::size_t> (k)] += signal[static_cast<std::size_t> (n)]
                                                          * (0.5 - 0.5 * std::cos (sweepTurn * n / sweepLength))
                                                          * std::polar (1.0, -sweepTurn * k * n / sweepFftSize);
        for (std::size_t s = 0; s < strings.size(); ++s)
        {
            hypotheses[s].state = 1;
            for (int k = 1; k <= strings[s].second; ++k)
            {
                PartialTrack track;
                track.string = static_cast<int> (s);
                track.harmonic = k;
                track.omega = sweepTurn * k * strings[s].first / sweepRate;
                track.alpha = 1.0 / (1.5 * sweepRate);
                tracks.push_back (track);
            }
        }
        fit.prepare();
        sweeps.prepare();
    }

    void run()
    {
        fit.spectrum = spectrum.data();
        fit.passLength = sweepLength;
        fit.fftSize = sweepFftSize;
        fit.noisePower = 1.0e-8 * 3.0 * sweepLength / 8.0;
        fit.fitNoiseScale = fit.noisePower * 0.5 * sweepFftSize / sweepLength;
        fit.tracks = tracks.data();
        fit.trackCount = static_cast<int> (tracks.size());
        sweeps.fit = &fit;
        sweeps.hypotheses = hypotheses.data();
        sweeps.targets = targets;
        sweeps.stringCount = 4;
        sweeps.decimatedRate = sweepRate;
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

    // Every track measured, on its own partial.
    void expectMeasured() const
    {
        for (const auto& track : tracks)
        {
            ASSERT_TRUE (std::isfinite (track.omegaVariance)) << track.string << " " << track.harmonic;
            const double hz = track.omega * sweepRate / sweepTurn;
            const double sigmaHz = std::sqrt (track.omegaVariance) * sweepRate / sweepTurn;
            const double truth = stiffHz (strings[static_cast<std::size_t> (track.string)].first, track.harmonic);
            EXPECT_LT (sigmaHz, 0.01) << track.string << " " << track.harmonic;
            EXPECT_LE (std::abs (hz - truth), std::max (4.0 * sigmaHz, 1.0e-4)) << track.string << " " << track.harmonic;
        }
    }
};
} // namespace

TEST (FitSweep, threeSweepsPullEveryPartialOfAStringOntoItsMeasuredFrequency)
{
    SweepPass pass ({ { 55.3, 6 } });
    // Partial 4 starts twenty bins off, beyond what the sweeps can walk: the model brings it back.
    pass.tracks[3].omega += 20.0 * sweepTurn / sweepLength;
    pass.run();
    EXPECT_EQ (pass.sweeps.groupCount, 6); // the partials lie far apart: one group each
    pass.expectMeasured();
    for (const auto& track : pass.tracks)
        EXPECT_GT (track.priorOmegaSigma, 0.0);
}

TEST (FitSweep, twoStringsSharingAGroupAreFittedJointly)
{
    // The second string's fundamental lies two bins above the first string's second partial.
    SweepPass pass ({ { 55.3, 4 }, { 112.95, 2 } });
    pass.run();
    bool shared = false;
    for (int g = 0; g < pass.sweeps.groupCount; ++g)
    {
        const auto& group = pass.sweeps.groups[static_cast<std::size_t> (g)];
        shared = shared || (group.trackCount == 2 && pass.tracks[static_cast<std::size_t> (group.firstTrack)].string != pass.tracks[static_cast<std::size_t> (group.firstTrack + 1)].string);
    }
    EXPECT_TRUE (shared);
    pass.expectMeasured();
}

TEST (FitSweep, aFallbackStringWhosePeakAnotherStringTookIsReseededOnThatPartial)
{
    // String 1 is only a fallback. String 0's fourth partial has been pulled six sigmas off its
    // prior to 55.4 Hz, within 100 cents of string 1's target: from the second sweep on, string 1
    // moves onto it, unless its own fundamental is strong enough to stand.
    auto omegaOf = [] (double hz) { return sweepTurn * hz / sweepRate; };
    for (const double ownAmplitude : { 0.05, 0.2 })
    {
        std::vector<StringHypothesis> hypotheses (4);
        hypotheses[0].state = 1;
        hypotheses[1].state = 2;
        double targets[4] = { 41.2, 55.0, 73.4, 98.0 };
        std::vector<PartialTrack> tracks (3);
        tracks[0].string = 0;
        tracks[0].harmonic = 4;
        tracks[0].omega = omegaOf (55.4);
        tracks[0].priorOmega = omegaOf (54.8);
        tracks[0].priorOmegaSigma = omegaOf (0.1);
        tracks[0].amplitude = { 1.0, 0.0 };
        for (int k = 1; k <= 2; ++k)
        {
            PartialTrack& track = tracks[static_cast<std::size_t> (k)];
            track.string = 1;
            track.harmonic = k;
            track.fallback = 1;
            track.omega = omegaOf (55.0 * k);
            track.amplitude = { k == 1 ? ownAmplitude : 0.1, 0.0 };
        }
        kestruneamp::PartialFit fit;
        fit.passLength = sweepLength;
        fit.fftSize = sweepFftSize;
        fit.tracks = tracks.data();
        fit.trackCount = 3;
        FitSweep sweeps;
        sweeps.prepare();
        sweeps.fit = &fit;
        sweeps.hypotheses = hypotheses.data();
        sweeps.targets = targets;
        sweeps.stringCount = 4;
        sweeps.decimatedRate = sweepRate;
        sweeps.sweep = 1;
        sweeps.groupTracks();

        const bool reseeded = ownAmplitude < 0.1; // 2 |A| against a tenth of the found partial's 2
        for (const auto& track : tracks)
        {
            if (track.string != 1)
                continue;
            const double k = track.harmonic;
            if (reseeded)
            {
                EXPECT_NEAR (track.omega, k * omegaOf (55.4) * std::sqrt ((1.0e-4 * k * k + 1.0) / 1.0001), 1.0e-12) << k;
                EXPECT_EQ (track.amplitude, std::complex<double>()) << k;
                EXPECT_FALSE (std::isfinite (track.omegaVariance)) << k;
            }
            else
            {
                EXPECT_NEAR (track.omega, omegaOf (55.0 * k), 1.0e-12) << k;
                EXPECT_NE (track.amplitude, std::complex<double>()) << k;
            }
        }
    }
}
