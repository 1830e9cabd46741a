#include "chain/EqSectionDesign.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kestruneamp;
namespace eq = kestruneamp::eqdesign;

namespace
{
constexpr double fs = 48000.0;

double cascadeDb (const eq::CutStages& stages, double hz)
{
    double db = 0.0;
    for (int i = 0; i < stages.used; ++i)
        db += eq::responseDb (stages.coeffs[static_cast<std::size_t> (i)], hz, fs);
    return db;
}

double butterworthDb (int order, double ratio)
{
    return -10.0 * std::log10 (1.0 + std::pow (ratio, 2.0 * order));
}
} // namespace

TEST (EqSectionDesign, cutFiltersAreThreeDecibelsDownAtTheCornerForEverySlope)
{
    struct Slope
    {
        int dbPerOctave, order, stages;
    };
    const Slope slopes[] = { { 6, 1, 1 }, { 12, 2, 1 }, { 18, 3, 2 }, { 24, 4, 2 }, { 48, 8, 4 }, { 30, 2, 1 } };
    for (const auto& s : slopes)
    {
        for (double fc : { 40.0, 200.0, 1000.0, 5000.0, 15000.0 })
        {
            const auto lp = eq::cutStages (false, s.dbPerOctave, fc, fs);
            const auto hp = eq::cutStages (true, s.dbPerOctave, fc, fs);
            EXPECT_EQ (lp.used, s.stages);
            EXPECT_EQ (hp.used, s.stages);
            EXPECT_NEAR (cascadeDb (lp, fc), -3.0103, 0.002) << s.dbPerOctave << " lp " << fc;
            EXPECT_NEAR (cascadeDb (hp, fc), -3.0103, 0.002) << s.dbPerOctave << " hp " << fc;
            EXPECT_NEAR (cascadeDb (lp, 2.0), butterworthDb (s.order, 2.0 / fc), 0.01);
            // An octave into the stop band the slope is the analog one (the high-pass well below
            // the warped top octaves).
            if (fc <= 1000.0)
            {
                EXPECT_NEAR (cascadeDb (hp, fc / 2.0), butterworthDb (s.order, 2.0), 0.3) << s.dbPerOctave << " " << fc;
                EXPECT_NEAR (cascadeDb (hp, fc * 4.0), butterworthDb (s.order, 0.25), 0.05) << s.dbPerOctave << " " << fc;
                EXPECT_NEAR (cascadeDb (lp, fc * 2.0), butterworthDb (s.order, 2.0), 0.3) << s.dbPerOctave << " " << fc;
            }
        }
    }
}

TEST (EqSectionDesign, secondOrderCutIsExactAtTheCornerUpToTheTopClamp)
{
    for (double fc : { 10000.0, 20000.0, 0.49 * fs, 30000.0 })
    {
        const double clamped = std::min (fc, 0.49 * fs);
        EXPECT_NEAR (cascadeDb (eq::cutStages (false, 12, fc, fs), clamped), -3.0103, 1e-6);
        EXPECT_NEAR (cascadeDb (eq::cutStages (true, 12, fc, fs), clamped), -3.0103, 1e-6);
    }
    EXPECT_EQ (eq::clampFrequency (3.0, fs), 10.0);
    EXPECT_EQ (eq::clampFrequency (30000.0, fs), 0.49 * fs);
}

TEST (EqSectionDesign, firstOrderLowPassMatchesTheOnePoleAtTwentyKilohertz)
{
    const auto lp = eq::cutStages (false, 6, 20000.0, fs);
    EXPECT_NEAR (cascadeDb (lp, 20000.0), -3.01, 0.005);
    EXPECT_NEAR (cascadeDb (lp, 24000.0), -3.87, 0.005);
}

TEST (EqSectionDesign, shelvesReachHalfTheirGainAtTheCorner)
{
    for (double db : { 6.0, -6.0, 12.0 })
    {
        const auto hi = eq::highShelf (db, 1000.0, fs);
        EXPECT_NEAR (eq::responseDb (hi, 1.0, fs), 0.0, 0.01) << db;
        EXPECT_NEAR (eq::responseDb (hi, 1000.0, fs), db / 2.0, 0.1) << db;
        EXPECT_NEAR (eq::responseDb (hi, 24000.0, fs), db, 0.01) << db;

        const auto lo = eq::lowShelf (db, 1000.0, fs);
        EXPECT_NEAR (eq::responseDb (lo, 1.0, fs), db, 0.01) << db;
        EXPECT_NEAR (eq::responseDb (lo, 1000.0, fs), db / 2.0, 0.1) << db;
        EXPECT_NEAR (eq::responseDb (lo, 24000.0, fs), 0.0, 0.01) << db;
    }
}

TEST (EqSectionDesign, bellCutIsTheExactReciprocalOfTheBoost)
{
    const double g = std::pow (10.0, 9.0 / 20.0);
    const auto boost = eq::bell (800.0, fs, 1.4, g);
    const auto cut = eq::bell (800.0, fs, 1.4, 1.0 / g);
    EXPECT_NEAR (eq::responseDb (boost, 800.0, fs), 9.0, 0.01);
    EXPECT_NEAR (eq::responseDb (boost, 5.0, fs), 0.0, 0.01);
    EXPECT_NEAR (eq::responseDb (boost, 24000.0, fs), 0.0, 0.05);
    for (double hz : { 20.0, 300.0, 800.0, 2500.0, 20000.0 })
        EXPECT_NEAR (eq::responseDb (boost, hz, fs) + eq::responseDb (cut, hz, fs), 0.0, 1e-9) << hz;
    EXPECT_DOUBLE_EQ (cut.b0, 1.0 / boost.b0);
    EXPECT_DOUBLE_EQ (cut.a1, boost.b1 / boost.b0);
}
