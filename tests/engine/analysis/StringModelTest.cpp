#include "analysis/StringModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using kestruneamp::ModelPoint;
using kestruneamp::PartialTrack;

namespace
{
// Exact partials of a stiff string, f_k = k f0 sqrt (1 + B k^2), as model points.
std::vector<ModelPoint> stiffPoints (double lnF0, double b, int count, double variance)
{
    std::vector<ModelPoint> points;
    for (int k = 1; k <= count; ++k)
        points.push_back ({ double (k) * k, lnF0 + 0.5 * std::log1p (b * k * k), variance });
    return points;
}
} // namespace

TEST (StringModel, solveRecoversF0AndInharmonicityAndClampsB)
{
    const double lnF0 = std::log (0.02);
    struct Case
    {
        double b, expectedB;
        int count;
    };
    // Within the range B is recovered; above 0.003 and below 0 it is held at the edge, with the
    // f0 the points give for that B.
    const Case cases[] = { { 0.0, 0.0, 12 }, { 1.0e-4, 1.0e-4, 20 }, { 6.0e-4, 6.0e-4, 20 }, { 2.5e-3, 2.5e-3, 8 }, { 0.01, 0.003, 10 }, { -2.0e-4, 0.0, 10 } };
    for (const Case& c : cases)
    {
        const auto points = stiffPoints (lnF0, c.b, c.count, 1.0e-12);
        const auto model = kestruneamp::solveStringModel (points.data(), static_cast<int> (points.size()));
        ASSERT_TRUE (model.valid) << c.b;
        EXPECT_NEAR (model.b, c.expectedB, 1.0e-9) << c.b;
        if (c.b == c.expectedB)
        {
            // The prior on B leans on the estimate by a few 1e-9 of a cent at most.
            EXPECT_NEAR (model.lnF0, lnF0, 1.0e-8) << c.b;
            EXPECT_GT (model.varB, 0.0);
            EXPECT_NEAR (model.predictedLog (5), lnF0 + std::log (5.0) + 0.5 * std::log1p (25 * c.b), 1.0e-8);
        }
        else
        {
            double mean = 0.0;
            for (const auto& p : points)
                mean += p.y - 0.5 * std::log1p (c.expectedB * p.x);
            EXPECT_NEAR (model.lnF0, mean / c.count, 1.0e-12);
            EXPECT_EQ (model.varB, 0.0);
            EXPECT_EQ (model.covariance, 0.0);
            EXPECT_NEAR (model.varLnF0, 1.0e-12 / c.count, 1.0e-24);
        }
    }

    // One point leaves B to the prior; none is no model.
    const auto one = stiffPoints (lnF0, 5.0e-4, 1, 1.0e-10);
    const auto single = kestruneamp::solveStringModel (one.data(), 1);
    ASSERT_TRUE (single.valid);
    EXPECT_NEAR (single.b, 1.0e-4, 1.0e-12);
    EXPECT_FALSE (kestruneamp::solveStringModel (one.data(), 0).valid);
}

TEST (StringModel, fitStringModelUsesMeasuredTracksAndDropsAnOutlier)
{
    const double f0 = 0.015, b = 2.0e-4;
    std::vector<PartialTrack> tracks;
    for (int k = 1; k <= 10; ++k)
    {
        PartialTrack track;
        track.string = 2;
        track.harmonic = k;
        track.omega = k * f0 * std::sqrt (1.0 + b * k * k);
        track.omegaVariance = 1.0e-14 * track.omega * track.omega;
        tracks.push_back (track);
    }
    // Partial 6 sits 40 cents off, partial 7 is unmeasured, partial 8 belongs to another string
    // and partial 9 is switched off: only the ones measured for this string count.
    tracks[5].omega *= std::pow (2.0, 40.0 / 1200.0);
    tracks[6].omegaVariance = std::numeric_limits<double>::infinity();
    tracks[7].string = 3;
    tracks[7].omega *= 1.1;
    tracks[8].active = 0;
    tracks[8].omega *= 1.1;

    const auto model = kestruneamp::fitStringModel (tracks.data(), static_cast<int> (tracks.size()), 2, -1, true);
    ASSERT_TRUE (model.valid);
    EXPECT_NEAR (model.lnF0, std::log (f0), 1.0e-7);
    EXPECT_NEAR (model.b, b, 1.0e-8);

    // Leaving the fundamental out still finds the model from the other partials.
    const auto without = kestruneamp::fitStringModel (tracks.data(), static_cast<int> (tracks.size()), 2, 0, true);
    ASSERT_TRUE (without.valid);
    EXPECT_NEAR (without.lnF0, std::log (f0), 1.0e-7);
    EXPECT_FALSE (kestruneamp::fitStringModel (tracks.data(), static_cast<int> (tracks.size()), 5, -1, true).valid);
}
