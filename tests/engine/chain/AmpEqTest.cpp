#include "chain/AmpEq.h"

#include "AllocationCounter.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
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
