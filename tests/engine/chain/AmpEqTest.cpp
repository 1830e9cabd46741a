#include "chain/AmpEq.h"

#include "AllocationCounter.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

using kestrune::testing::ScopedAllocationCounter;
using kestruneamp::AmpEq;
using kestruneamp::EqSpec;

namespace
{
constexpr double fs = 48000.0;

AmpEq preparedBank (const EqSpec& spec, int channels = 2)
{
    AmpEq bank;
    bank.setRate (fs);
    bank.setChannelCount (channels);
    bank.design (spec, true);
    return bank;
}

double measuredGainDb (AmpEq& bank, double hz)
{
    const int total = 72000, settle = 24000; // whole cycles of every tested frequency
    const auto x = kestrune::testing::sine (total, hz, 0.3, fs);
    auto y = x;
    for (int start = 0; start < total; start += 512)
    {
        float* ch[] = { y.data() + start };
        ScopedAllocationCounter counter;
        bank.process (ch, 1, std::min (512, total - start));
        EXPECT_EQ (counter.count(), 0);
    }
    return kestrune::testing::levelRatioDb (x, y, settle);
}
} // namespace

TEST (AmpEq, enablesOnlyTheSlotsTheSpecUses)
{
    struct Case
    {
        const char* what;
        EqSpec spec;
        std::vector<int> enabled;
    };
    EqSpec bassTone;
    bassTone.loDb = 3.0;
    bassTone.b1Db = -2.0;
    bassTone.hiDb = 1.5;
    EqSpec bell3Off;
    bell3Off.b3Db = 6.0;
    EqSpec bell3On = bell3Off;
    bell3On.b3On = true;
    EqSpec cuts;
    cuts.hpfOn = true;
    cuts.hpfSlope = 24;
    cuts.lpfOn = true;
    cuts.lpfSlope = 48;
    EqSpec cutsOff = cuts;
    cutsOff.hpfOn = cutsOff.lpfOn = false;

    const Case cases[] = {
        { "default", EqSpec {}, {} },
        { "bass tone", bassTone, { 8, 9, 12 } },
        { "bell 3 switched off", bell3Off, {} },
        { "bell 3 switched on", bell3On, { 11 } },
        { "24 and 48 dB cuts", cuts, { 0, 1, 4, 5, 6, 7 } },
        { "cuts switched off", cutsOff, {} },
    };
    for (const auto& c : cases)
    {
        const auto bank = preparedBank (c.spec);
        std::vector<int> enabled;
        for (int slot = 0; slot < AmpEq::numSlots; ++slot)
            if (bank.isEnabled (slot))
                enabled.push_back (slot);
        EXPECT_EQ (enabled, c.enabled) << c.what;
    }
}

TEST (AmpEq, soundsAsItsDrawnCurve)
{
    EqSpec spec;
    spec.loDb = 4.0;
    spec.loHz = 120.0;
    spec.b1Db = -5.0;
    spec.b1Hz = 700.0;
    spec.b1Q = 2.0;
    spec.hiDb = 3.0;
    spec.hiHz = 5000.0;
    spec.hpfOn = true;
    spec.hpfHz = 30.0;
    spec.hpfSlope = 18;
    auto bank = preparedBank (spec, 1);
    for (double hz : { 25.0, 120.0, 700.0, 3000.0, 9000.0 })
    {
        AmpEq fresh = bank;
        EXPECT_NEAR (measuredGainDb (fresh, hz), bank.responseDb (hz), 0.05) << hz;
    }
    EXPECT_NEAR (bank.nativeResponseDb (30.0), -3.01, 0.01);
    EXPECT_NEAR (bank.responseDb (0.0), bank.responseDb (1.0), 1e-12);
}

TEST (AmpEq, leavesAudioUntouchedWhenNothingIsEnabled)
{
    auto bank = preparedBank (EqSpec {});
    std::vector<float> a (100), b (100);
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = b[i] = std::sin (0.37f * static_cast<float> (i));
    auto ref = a;
    float* ch[] = { a.data(), b.data() };
    bank.process (ch, 2, 100);
    EXPECT_EQ (a, ref);
    EXPECT_EQ (b, ref);
}

TEST (AmpEq, keepsItsStatesAcrossARedesignAndClearsNonFiniteOnes)
{
    EqSpec spec;
    spec.b1Db = 6.0;
    auto bank = preparedBank (spec);
    std::vector<float> a (64, 0.5f), b (64, 0.5f);
    float* ch[] = { a.data(), b.data() };
    bank.process (ch, 2, 64);
    const float s1 = bank.section (9, 0).s1;
    EXPECT_NE (s1, 0.0f);

    spec.b1Db = 7.0;
    bank.design (spec, false);
    EXPECT_EQ (bank.section (9, 0).s1, s1);
    EXPECT_TRUE (EqSpec::equals (bank.spec(), spec));

    a.assign (64, std::numeric_limits<float>::quiet_NaN());
    bank.process (ch, 2, 64);
    EXPECT_EQ (bank.section (9, 0).s1, 0.0f);
    EXPECT_EQ (bank.section (9, 0).s2, 0.0f);
    EXPECT_NE (bank.section (9, 1).s1, 0.0f);

    for (int n : { 0, 1, 13, 512 })
    {
        std::vector<float> x (512, 0.1f), y (512, 0.1f);
        float* c2[] = { x.data(), y.data() };
        ScopedAllocationCounter counter;
        bank.process (c2, 2, n);
        EXPECT_EQ (counter.count(), 0);
    }
}

TEST (AmpEq, specEqualityForcesARedesignOnNaN)
{
    EqSpec a, b;
    EXPECT_TRUE (EqSpec::equals (a, b));
    b.b2Q = 1.5;
    EXPECT_FALSE (EqSpec::equals (a, b));
    a.hiHz = b.hiHz = std::numeric_limits<double>::quiet_NaN();
    b.b2Q = a.b2Q;
    EXPECT_FALSE (EqSpec::equals (a, b));
}

TEST (AmpEq, processesOnlyItsPreparedChannels)
{
    EqSpec spec;
    spec.hiDb = 6.0;
    auto bank = preparedBank (spec, 1);
    std::vector<float> a (32, 0.5f), b (32, 0.5f);
    float* ch[] = { a.data(), b.data() };
    bank.process (ch, 2, 32);
    EXPECT_NE (a, std::vector<float> (32, 0.5f));
    EXPECT_EQ (b, std::vector<float> (32, 0.5f));
}

namespace
{
// The curve drawn from the designed sections, checked against a plain complex evaluation of each
// enabled section's transfer function.
double independentResponseDb (const AmpEq& bank, double hz, int lastSlot)
{
    double db = 0.0;
    for (int slot = 0; slot <= lastSlot; ++slot)
    {
        if (! bank.isEnabled (slot))
            continue;
        const auto& c = bank.designed (slot);
        const double w = 2.0 * std::numbers::pi * hz / bank.sampleRate();
        const std::complex<double> e1 (std::cos (w), -std::sin (w));
        const auto num = c.b0 + c.b1 * e1 + c.b2 * e1 * e1;
        const auto den = 1.0 + c.a1 * e1 + c.a2 * e1 * e1;
        db += 20.0 * std::log10 (std::max (std::abs (num / den), 1e-12));
    }
    return db;
}
} // namespace

TEST (AmpEq, responseMatchesTheDesignedSectionsAndClampsItsFrequency)
{
    EqSpec spec;
    spec.loDb = 4.0;
    spec.b2Db = -7.0;
    spec.b3On = true;
    spec.b3Db = 5.0;
    spec.hiDb = -3.0;
    spec.hpfOn = true;
    spec.hpfSlope = 24;
    spec.lpfOn = true;
    spec.lpfHz = 9000.0;
    const auto bank = preparedBank (spec, 1);
    for (double hz : { 1.0, 31.0, 250.0, 1000.0, 4000.0, 15000.0, 23952.0 })
    {
        EXPECT_NEAR (bank.responseDb (hz), independentResponseDb (bank, hz, 12), 1e-6) << hz;
        EXPECT_NEAR (bank.nativeResponseDb (hz), independentResponseDb (bank, hz, 7), 1e-6) << hz;
    }

    struct Clamp
    {
        double hz, evaluatedAt;
    };
    for (const auto& c : { Clamp { 0.0, 1.0 }, Clamp { -50.0, 1.0 }, Clamp { 23953.0, 23952.0 }, Clamp { 1e9, 23952.0 } })
        EXPECT_EQ (bank.responseDb (c.hz), bank.responseDb (c.evaluatedAt)) << c.hz;
    EXPECT_TRUE (std::isnan (bank.responseDb (std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE (std::isnan (bank.nativeResponseDb (std::numeric_limits<double>::quiet_NaN())));
}

TEST (AmpEq, responseCountsOnlyEnabledSections)
{
    const auto flat = preparedBank (EqSpec {}, 1);
    for (double hz : { 1.0, 100.0, 20000.0 })
    {
        EXPECT_EQ (flat.responseDb (hz), 0.0);
        EXPECT_EQ (flat.nativeResponseDb (hz), 0.0);
    }

    EqSpec shelf;
    shelf.loDb = 6.0;
    const auto low = preparedBank (shelf, 1);
    EXPECT_NEAR (low.responseDb (10.0), 6.0, 0.05);
    EXPECT_LT (low.responseDb (10000.0), 0.1);
    for (double hz : { 10.0, 1000.0 })
        EXPECT_EQ (low.nativeResponseDb (hz), 0.0);
}

TEST (AmpEq, sectionMagnitudeOfUnityAndOfAVanishingNumerator)
{
    EXPECT_DOUBLE_EQ (AmpEq::sectionMagnitude ({}, 0.7), 1.0);
    // b0 + b1 z^-1 with b1 = -b0 vanishes at w = 0: the response floors at -240 dB.
    const AmpEq::Coeffs zeroAtDc { 1.0, -1.0, 0.0, 0.0, 0.0 };
    EXPECT_DOUBLE_EQ (AmpEq::sectionMagnitude (zeroAtDc, 0.0), 0.0);
    EXPECT_NEAR (20.0 * std::log10 (std::max (AmpEq::sectionMagnitude (zeroAtDc, 0.0), 1e-12)), -240.0, 1e-9);
    EXPECT_TRUE (std::isnan (AmpEq::sectionMagnitude ({}, std::numeric_limits<double>::infinity())));
    EXPECT_TRUE (std::isnan (AmpEq::sectionMagnitude ({}, std::numeric_limits<double>::quiet_NaN())));
}
