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

TEST (StringModel, theFirstPartialFitTakesF0AndStiffnessTogetherAndFallsBackToTheMean)
{
    // Partials of a string 1.2 % above 0.02 rad/sample; y = ln (omega_k / k), weights (k A_k)^2 of
    // a pluck's 1/k amplitudes (all 1), each partial measured to 0.01 cent.
    const double lnF0 = std::log (0.02);
    const auto partials = [&] (double b, std::vector<int> ks, double shiftOfFirst = 0.0) {
        std::vector<kestruneamp::WeightedPartial> out;
        for (const int k : ks)
            out.push_back ({ k, lnF0 + 0.5 * std::log1p (b * k * k) + (k == 1 ? shiftOfFirst : 0.0), 1.0, 3.3e-11 });
        return out;
    };
    struct Case
    {
        const char* name;
        std::vector<kestruneamp::WeightedPartial> points;
        double b; // expected
    };
    const Case cases[] = {
        { "harmonic", partials (0.0, { 1, 2, 3, 4, 5, 6, 7, 8 }), 0.0 },
        { "stiff", partials (5.0e-4, { 1, 2, 3, 4, 5, 6, 7, 8 }), 5.0e-4 },
        { "stiff, a node at 5", partials (1.0e-3, { 1, 2, 3, 4, 6, 7, 8, 9 }), 1.0e-3 },
        { "stiff without its fundamental", partials (2.0e-4, { 2, 3, 4, 5 }), 2.0e-4 },
    };
    for (const auto& c : cases)
    {
        const auto fit = kestruneamp::fitFirstPartial (c.points.data(), static_cast<int> (c.points.size()));
        ASSERT_TRUE (fit.valid) << c.name;
        EXPECT_NEAR (fit.b, c.b, 1.0e-9) << c.name;
        EXPECT_NEAR (fit.lnFirst, lnF0 + 0.5 * std::log1p (c.b), 1.0e-10) << c.name; // the first partial, not f0
        EXPECT_GT (fit.variance, 0.0) << c.name;
    }

    // Two partials, or partials that would call for a negative stiffness, give B = 0 and the
    // weighted mean of ln (omega_k / k) with the one-unknown spread sum (w^2 v) / (sum w)^2.
    for (const auto& points : { partials (5.0e-4, { 1, 2 }), partials (0.0, { 1, 2, 3, 4 }, 2.0e-4) })
    {
        const auto fit = kestruneamp::fitFirstPartial (points.data(), static_cast<int> (points.size()));
        ASSERT_TRUE (fit.valid);
        EXPECT_EQ (fit.b, 0.0);
        double mean = 0.0;
        for (const auto& p : points)
            mean += p.y;
        EXPECT_NEAR (fit.lnFirst, mean / static_cast<double> (points.size()), 1.0e-12);
        EXPECT_NEAR (fit.variance, 3.3e-11 / static_cast<double> (points.size()), 1.0e-20);
    }

    // The stiffness is one more unknown: fitted, the first partial is less certain than a mean.
    const auto stiff = partials (5.0e-4, { 1, 2, 3, 4, 5, 6 });
    const auto withB = kestruneamp::fitFirstPartial (stiff.data(), 6);
    EXPECT_GT (withB.variance, 3.3e-11 / 6.0);

    // No weight, no fit.
    const auto none = kestruneamp::fitFirstPartial (stiff.data(), 0);
    EXPECT_FALSE (none.valid);
}
