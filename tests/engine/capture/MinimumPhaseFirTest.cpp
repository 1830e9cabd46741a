#include "FirResponse.h"

#include "capture/MinimumPhaseFir.h"
#include "capture/RigPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

using capture::testing::responseDb;
using wendmark::rigplayer::designMinimumPhaseFir;
using wendmark::rigplayer::RigPlayer;

namespace
{
// Energy of the first n + 1 taps, for every n.
std::vector<double> partialEnergy (const std::vector<double>& h)
{
    std::vector<double> energy (h.size());
    double sum = 0.0;
    for (std::size_t n = 0; n < h.size(); ++n)
        energy[n] = sum += h[n] * h[n];
    return energy;
}

std::vector<double> curveOf (const std::vector<double>& frequencies, const std::function<double (double)>& db)
{
    std::vector<double> curve;
    for (const double f : frequencies)
        curve.push_back (db (f));
    return curve;
}
} // namespace

TEST (MinimumPhaseFir, theFirFollowsTheCurveWithinHalfADecibelAndIsMinimumPhase)
{
    const RigPlayer player;
    const auto& f = player.toneFilters().curveFrequencies;
    const auto octaves = [] (double hz, double centre) { return std::log2 (hz / centre); };
    const struct
    {
        const char* name;
        std::function<double (double)> db;
    } shapes[] = {
        { "a bump of 6 dB at 1 kHz", [&] (double hz) { return 6.0 * std::exp (-octaves (hz, 1000.0) * octaves (hz, 1000.0)); } },
        { "a tilt of 6 dB over the band", [&] (double hz) { return 3.0 * octaves (hz, 632.0) / 5.0; } },
        { "a low shelf of 4 dB", [&] (double hz) { return 2.0 - 2.0 * std::tanh (octaves (hz, 200.0)); } },
        { "a dip of 8 dB at 400 Hz", [&] (double hz) { return -8.0 * std::exp (-2.0 * octaves (hz, 400.0) * octaves (hz, 400.0)); } },
        { "a treble cut", [&] (double hz) { return -5.0 - 5.0 * std::tanh (octaves (hz, 6000.0)); } },
    };
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& shape : shapes)
        {
            const auto curve = curveOf (f, shape.db);
            const auto taps = designMinimumPhaseFir (curve, f, rate);
            ASSERT_EQ (taps.size(), 1024u) << shape.name;
            for (std::size_t k = 0; k < f.size(); ++k)
            {
                if (f[k] >= 50.0 && f[k] <= 16000.0)
                {
                    EXPECT_NEAR (responseDb (taps, f[k], rate), curve[k], 0.5) << shape.name << " at " << f[k] << " Hz, " << rate;
                }
            }

            // Robinson's energy delay: of all filters with this magnitude, the minimum-phase one has
            // the most energy in its first n taps for every n. Here it beats the same filter behind
            // a first-order all-pass, which keeps the magnitude and adds phase.
            std::vector<double> h (taps.begin(), taps.end()), g (taps.size() + 200, 0.0);
            h.resize (g.size(), 0.0);
            double x1 = 0.0, y1 = 0.0;
            for (std::size_t n = 0; n < g.size(); ++n)
            {
                g[n] = 0.6 * h[n] + x1 - 0.6 * y1;
                x1 = h[n];
                y1 = g[n];
            }
            const auto eh = partialEnergy (h), eg = partialEnergy (g);
            for (std::size_t n = 0; n < g.size(); ++n)
                ASSERT_GE (eh[n], eg[n] - 1e-7 * eh.back()) << shape.name << " tap " << n << ", " << rate;
        }
}

TEST (MinimumPhaseFir, aCurveThatCannotBeUsedGivesNoFir)
{
    const RigPlayer player;
    const auto& f = player.toneFilters().curveFrequencies;
    std::vector<double> almostFlat (f.size(), 0.049);
    almostFlat[3] = -0.049;
    EXPECT_TRUE (designMinimumPhaseFir (almostFlat, f, 48000.0).empty());
    const std::vector<double> loud (f.size(), 3.0);
    EXPECT_TRUE (designMinimumPhaseFir (loud, f, 0.0).empty());
    EXPECT_TRUE (designMinimumPhaseFir ({ 3.0 }, { 1000.0 }, 48000.0).empty());
    EXPECT_TRUE (designMinimumPhaseFir (loud, { 20.0, 20000.0 }, 48000.0).empty());
    const std::vector<double> corrupt (f.size(), 1000.0);
    EXPECT_TRUE (designMinimumPhaseFir (corrupt, f, 48000.0).empty()) << "a level no device has would play noise";

    // 0 dB everywhere but +6 dB at the last point: 1024 taps, the last 256 under a raised cosine.
    std::vector<double> edge (f.size(), 0.0);
    edge.back() = 6.0;
    const auto taps = designMinimumPhaseFir (edge, f, 48000.0);
    ASSERT_EQ (taps.size(), 1024u);
    float largest = 0.0f;
    for (const float t : taps)
        largest = std::max (largest, std::abs (t));
    for (int n = 768; n < 1024; ++n)
        EXPECT_LE (std::abs (taps[static_cast<std::size_t> (n)]),
                   largest * (1.0 + std::cos (std::numbers::pi * (n - 768) / 256.0)) / 2.0 + 1e-9);
}
