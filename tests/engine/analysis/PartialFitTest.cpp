#include "analysis/PartialFit.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <tuple>
#include <vector>

using kestruneamp::FitGroup;
using kestruneamp::kernelBins;
using kestruneamp::PartialFit;
using kestruneamp::PartialTrack;
using Complex = std::complex<double>;

namespace
{
constexpr double twoPi = 6.283185307179586476925;

double hann (int n, int length)
{
    return 0.5 - 0.5 * std::cos (twoPi * n / length);
}

// The windowed transform of e^((i omega - alpha) n) at one bin, summed term by term, and its
// derivative by omega.
std::pair<Complex, Complex> bruteKernel (int length, int fftSize, int bin, double omega, double alpha)
{
    Complex sum {}, derivative {};
    for (int n = 0; n < length; ++n)
    {
        const Complex term = hann (n, length) * std::exp (Complex (-alpha * n, (omega - twoPi * bin / fftSize) * n));
        sum += term;
        derivative += Complex (0.0, n) * term;
    }
    return { sum, derivative };
}
} // namespace

TEST (PartialFit, dampedSpectrumMatchesTheWindowedTransformIncludingItsLimits)
{
    struct Case
    {
        int length, fftSize, firstBin, binCount;
        double omega, alpha;
    };
    // The last two sit exactly on a bin without damping, where the centre term (and, two bins
    // away, the Hann side terms) reach z = 1.
    const Case cases[] = { { 1000, 2048, 30, 40, 0.1234, 1.0e-4 },
                           { 2048, 4096, 0, 24, 0.0031, 2.0e-3 },
                           { 317, 1024, 300, 60, 2.0, -5.0e-4 },
                           { 512, 1024, 60, 9, twoPi * 64 / 1024, 0.0 },
                           { 4096, 8192, 1, 7, twoPi * 4 / 8192, 0.0 } };
    std::vector<Complex> kernels (4 * kernelBins);
    for (const Case& c : cases)
    {
        const auto work = kestruneamp::dampedSpectrum (c.length, c.fftSize, c.firstBin, c.binCount, c.omega, c.alpha, true, kernels.data());
        EXPECT_EQ (work, 16 * c.binCount);
        // Relative to the peaks of the kernel (the window's sum) and of its derivative.
        const double scales[2] = { 0.5 * c.length, 0.25 * c.length * (c.length - 1.0) };
        std::vector<Complex> expected[4];
        for (int j = 0; j < c.binCount; ++j)
        {
            const auto [k, dk] = bruteKernel (c.length, c.fftSize, c.firstBin + j, c.omega, c.alpha);
            const auto [km, dkm] = bruteKernel (c.length, c.fftSize, c.firstBin + j, -c.omega, c.alpha);
            // The mirror's derivative is taken by the track's own frequency.
            for (int b = 0; b < 4; ++b)
                expected[b].push_back (b == 0 ? k : b == 1 ? km
                                                : b == 2   ? dk
                                                           : -dkm);
        }
        for (int b = 0; b < 4; ++b)
            for (int j = 0; j < c.binCount; ++j)
                EXPECT_LE (std::abs (kernels[static_cast<std::size_t> (b * kernelBins + j)] - expected[b][static_cast<std::size_t> (j)]),
                           1.0e-9 * scales[b / 2])
                    << "L " << c.length << " block " << b << " bin " << c.firstBin + j;
    }

    const auto atOne = kestruneamp::hannSeriesSums ({ 0.0, 0.0 }, 1000);
    EXPECT_EQ (atOne.s, Complex (1000.0, 0.0));
    EXPECT_EQ (atOne.s1, Complex (499500.0, 0.0));
}

TEST (PartialFit, choleskySolveSolvesPositiveSystemsAndRefusesOthers)
{
    // A = M M^T with a known solution.
    const double m[3][3] = { { 2, 0, 0 }, { 1, 3, 0 }, { -1, 2, 1 } };
    const double solution[3] = { 1.5, -2.0, 0.25 };
    double a[32 * 32] {}, v[3] {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                a[i * 32 + j] += m[i][k] * m[j][k];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            v[i] += a[i * 32 + j] * solution[j];
    ASSERT_TRUE (kestruneamp::choleskySolve (a, v, 3));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR (v[i], solution[i], 1.0e-12);

    // Indefinite (second pivot 1 - 4 < 0), singular (zero pivot) and NaN systems.
    const double bad[3][4] = { { 1, 2, 2, 1 }, { 1, 1, 1, 1 }, { NAN, 0, 0, 1 } };
    for (const auto& row : bad)
    {
        double b[32 * 32] {}, w[2] = { 1.0, 1.0 };
        b[0] = row[0];
        b[1] = b[32] = row[1];
        b[33] = row[2];
        EXPECT_FALSE (kestruneamp::choleskySolve (b, w, 2));
    }
}

namespace
{
// Two partials 2.3 bins apart, with different decays and phases, in white noise: the pass
// spectrum around them, and a group of two tracks started near them with the fit's pass set.
struct TwoPartials
{
    static constexpr int length = 2048, fftSize = 4096;
    static constexpr double binStep = twoPi / length;
    static constexpr double noise = 1.0e-3;
    const double omegas[2] = { 200.4 * binStep, 202.7 * binStep };
    const double alphas[2] = { 1.0 / 3000.0, 1.0 / 9000.0 };
    const double amplitudes[2] = { 0.4, 0.25 };
    const double phases[2] = { 0.3, -1.9 };
    std::vector<Complex> spectrum = std::vector<Complex> (fftSize / 2 + 1);
    std::vector<PartialTrack> tracks = std::vector<PartialTrack> (2);
    FitGroup group;
    PartialFit fit;

    TwoPartials()
    {
        std::mt19937 random (7);
        std::normal_distribution<double> gauss (0.0, noise);
        std::vector<double> signal (length);
        for (int n = 0; n < length; ++n)
        {
            signal[static_cast<std::size_t> (n)] = gauss (random);
            for (int t = 0; t < 2; ++t)
                signal[static_cast<std::size_t> (n)] += amplitudes[t] * std::exp (-alphas[t] * n) * std::cos (omegas[t] * n + phases[t]);
        }
        for (int k = 380; k < 430; ++k)
            for (int n = 0; n < length; ++n)
                spectrum[static_cast<std::size_t> (k)] +=
                    signal[static_cast<std::size_t> (n)] * hann (n, length) * std::polar (1.0, -twoPi * k * n / fftSize);

        for (int t = 0; t < 2; ++t)
        {
            tracks[static_cast<std::size_t> (t)].string = t;
            tracks[static_cast<std::size_t> (t)].omega = omegas[t] + (t == 0 ? -0.35 : 0.3) * binStep;
            tracks[static_cast<std::size_t> (t)].alpha = 1.0 / 2000.0;
        }
        group.firstTrack = 0;
        group.trackCount = 2;
        group.lowestBin = static_cast<int> (std::floor ((tracks[0].omega - 2.5 * binStep) * fftSize / twoPi));
        group.highestBin = static_cast<int> (std::ceil ((tracks[1].omega + 2.5 * binStep) * fftSize / twoPi));
        for (auto& track : tracks)
        {
            track.bandLo = (group.lowestBin + 0.5) * twoPi / fftSize;
            track.bandHi = (group.highestBin - 0.5) * twoPi / fftSize;
        }

        fit.prepare();
        fit.spectrum = spectrum.data();
        fit.passLength = length;
        fit.fftSize = fftSize;
        fit.noisePower = noise * noise * 3.0 * length / 8.0; // white noise through the Hann window
        fit.fitNoiseScale = fit.noisePower * 0.5 * fftSize / length;
        fit.tracks = tracks.data();
        fit.trackCount = 2;
    }
};
} // namespace

TEST (PartialFit, fitGroupSeparatesTwoCloseDampedSinusoidsWithinTheirSigma)
{
    TwoPartials pair;
    const double binStep = TwoPartials::binStep;
    const auto& [omegas, alphas, amplitudes, phases] = std::tie (pair.omegas, pair.alphas, pair.amplitudes, pair.phases);
    auto& tracks = pair.tracks;
    auto& group = pair.group;
    auto& fit = pair.fit;
    {
        kestrune::testing::ScopedAllocationCounter counter;
        fit.fitGroup (group, 40, false);
        EXPECT_EQ (counter.count(), 0);
    }
    EXPECT_GT (fit.workDone, 0);
    EXPECT_LT (group.cost, 0.01 * group.initialEnergy);
    for (int t = 0; t < 2; ++t)
    {
        const PartialTrack& track = tracks[static_cast<std::size_t> (t)];
        ASSERT_TRUE (std::isfinite (track.omegaVariance));
        const double sigma = std::sqrt (track.omegaVariance);
        EXPECT_LT (sigma, 0.01 * binStep);
        EXPECT_LE (std::abs (track.omega - omegas[t]), 4.0 * sigma) << "track " << t << " sigma " << sigma;
        EXPECT_NEAR (track.alpha, alphas[t], 2.0e-5);
        EXPECT_NEAR (2.0 * std::abs (track.amplitude), amplitudes[t], 0.01);
        EXPECT_NEAR (std::arg (track.amplitude), phases[t], 0.02);
    }

    // Evaluating only keeps the frequencies and reproduces the cost.
    const double cost = group.cost;
    const double omega = tracks[0].omega;
    fit.fitGroup (group, 0, true);
    EXPECT_EQ (tracks[0].omega, omega);
    EXPECT_NEAR (group.cost, cost, 1.0e-6 * cost);
}

TEST (PartialFit, theSwapPassPutsEachTrackOnThePartialItsPriorExpects)
{
    // Each track starts on one partial while its prior (half a bin wide) expects the other: the
    // fit settles each where it started, and the swap pass then exchanges them.
    TwoPartials pair;
    const double binStep = TwoPartials::binStep;
    for (int t = 0; t < 2; ++t)
    {
        PartialTrack& track = pair.tracks[static_cast<std::size_t> (t)];
        track.priorOmega = pair.omegas[1 - t];
        track.priorOmegaSigma = 0.5 * binStep;
    }
    pair.fit.fitGroup (pair.group, 40, false);
    for (int t = 0; t < 2; ++t)
    {
        const PartialTrack& track = pair.tracks[static_cast<std::size_t> (t)];
        EXPECT_NEAR (track.omega, pair.omegas[1 - t], 0.05 * binStep) << "track " << t;
        EXPECT_NEAR (2.0 * std::abs (track.amplitude), pair.amplitudes[1 - t], 0.02) << "track " << t;
    }
    // The cost is that of the exchanged parameters.
    const double cost = pair.group.cost;
    pair.fit.fitGroup (pair.group, 0, true);
    EXPECT_NEAR (pair.group.cost, cost, 1.0e-3 * cost + 1.0e-12);
}

TEST (PartialFit, aLowPartialIsFittedWithItsMirrorImage)
{
    // Below 40 bins of the pass the negative-frequency image overlaps the partial; a fit without
    // it would land beside the true frequency.
    const int length = 1024, fftSize = 2048;
    const double binStep = twoPi / length;
    for (const double bins : { 3.3, 12.6, 61.2 })
    {
        const double omega = bins * binStep, alpha = 1.0 / 1500.0;
        std::vector<Complex> spectrum (fftSize / 2 + 1);
        const int centre = static_cast<int> (std::lround (omega * fftSize / twoPi));
        for (int k = std::max (0, centre - 12); k <= centre + 12; ++k)
            for (int n = 0; n < length; ++n)
                spectrum[static_cast<std::size_t> (k)] += 0.2 * std::exp (-alpha * n) * std::cos (omega * n + 1.1) * hann (n, length)
                                                          * std::polar (1.0, -twoPi * k * n / fftSize);
        std::vector<PartialTrack> tracks (1);
        tracks[0].string = 0;
        tracks[0].omega = omega + 0.2 * binStep;
        tracks[0].alpha = 1.0 / 3000.0;
        FitGroup group;
        group.lowestBin = std::max (1, centre - 6);
        group.highestBin = centre + 6;
        tracks[0].bandLo = (group.lowestBin + 0.5) * twoPi / fftSize;
        tracks[0].bandHi = (group.highestBin - 0.5) * twoPi / fftSize;
        PartialFit fit;
        fit.prepare();
        fit.spectrum = spectrum.data();
        fit.passLength = length;
        fit.fftSize = fftSize;
        fit.noisePower = 1.0e-12;
        fit.fitNoiseScale = 1.0e-12;
        fit.tracks = tracks.data();
        fit.trackCount = 1;
        fit.fitGroup (group, 40, false);
        EXPECT_NEAR (tracks[0].omega, omega, 1.0e-7 * binStep) << bins;
        EXPECT_NEAR (tracks[0].alpha, alpha, 1.0e-9) << bins;
        EXPECT_LT (group.cost, 1.0e-12 * group.initialEnergy) << bins;
    }
}
