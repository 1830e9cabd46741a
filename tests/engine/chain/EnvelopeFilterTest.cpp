#include "chain/EnvelopeFilter.h"
#include "chain/EnvelopeFilterRefresh.h"

#include "AllocationCounter.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using kestrune::testing::ScopedAllocationCounter;
using kestruneamp::EnvelopeFilter;
using kestruneamp::EnvelopeFilterParameters;
using kestruneamp::EnvelopeFilterRefresh;

namespace
{
constexpr double sampleRate48k = 48000.0;
constexpr int block = 256;

struct PreparedFilter : EnvelopeFilter
{
    explicit PreparedFilter (const Settings& s = Settings {}, double sampleRate = sampleRate48k)
    {
        prepare (sampleRate);
        applySettings (s);
    }
};

EnvelopeFilter::Settings settings (int bandpass, float keepLows, float mix = 1.0f)
{
    EnvelopeFilter::Settings s;
    s.bandpass = bandpass;
    s.keepLows = keepLows;
    s.mix = mix;
    return s;
}

// Filters x in blocks keyed by `key` (the signal itself when null), each call under an
// allocation guard.
std::vector<float> run (EnvelopeFilter& filter, std::vector<float> x, const std::vector<float>* key = nullptr)
{
    return kestrune::testing::inBlocks ({ std::move (x) }, block, [&] (float* const* ch, int c, int n, int offset) {
        filter.process (ch, c, n, key != nullptr ? key->data() + offset : nullptr, key != nullptr);
    })[0];
}

std::vector<float> sine (int n, double hz, double amplitude = 0.5)
{
    return kestrune::testing::sine (n, hz, amplitude, sampleRate48k);
}

double gainDb (EnvelopeFilter& filter, double hz, const std::vector<float>& key)
{
    const auto in = sine (static_cast<int> (key.size()), hz, 0.1);
    const auto out = run (filter, in, &key);
    return kestrune::testing::levelRatioDb (in, out, key.size() / 2);
}

float largestStep (const std::vector<float>& y, std::size_t from, std::size_t to)
{
    float step = 0.0f;
    for (std::size_t i = from + 1; i < to; ++i)
        step = std::max (step, std::fabs (y[i] - y[i - 1]));
    return step;
}
} // namespace

TEST (EnvelopeFilterRefresh, mapsTheKnobsToTheSettings)
{
    struct Case
    {
        float amount;
        bool bass, present, on;
        float sensitivity, mix;
    };
    for (const auto& c : { Case { 0.25f, true, true, true, 0.0f, 0.5f }, Case { 0.5f, true, true, true, 6.0f, 1.0f },
                           Case { 1.0f, true, true, true, 18.0f, 1.0f }, Case { 0.0f, true, true, true, -6.0f, 0.0f },
                           Case { 0.8f, false, true, true, -6.0f, 0.0f }, Case { 0.8f, true, false, true, -6.0f, 0.0f },
                           Case { 0.8f, true, true, false, -6.0f, 0.0f } })
    {
        EnvelopeFilterParameters p;
        p.amount = c.amount;
        p.bassChain = c.bass;
        p.switches = { c.present, c.on };
        const auto s = kestruneamp::envelopeFilterSettings (p, {});
        EXPECT_EQ (s.sensitivityDb, c.sensitivity) << c.amount;
        EXPECT_EQ (s.mix, c.mix) << c.amount;
        EXPECT_EQ (s.attackMs, 3.0f);
    }

    struct Range
    {
        float index, low, high;
    };
    for (const auto& r : { Range { 0.0f, 100.0f, 1500.0f }, Range { 1.2f, 150.0f, 3000.0f }, Range { 7.0f, 300.0f, 6000.0f } })
    {
        EnvelopeFilterParameters p;
        p.range = r.index;
        p.mode = 0.7f;
        p.direction = 1.0f;
        p.keepLows = 0.4f;
        const auto s = kestruneamp::envelopeFilterSettings (p, {});
        EXPECT_EQ (s.rangeLowHz, r.low);
        EXPECT_EQ (s.rangeHighHz, r.high);
        EXPECT_EQ (s.bandpass, 1);
        EXPECT_EQ (s.down, 1);
        EXPECT_EQ (s.keepLows, 0.0f);
    }

    EnvelopeFilter::Settings fallback;
    fallback.sensitivityDb = 12.0f;
    fallback.mix = 0.3f;
    fallback.keepHz = 99.0f;
    EnvelopeFilterParameters p;
    p.amount = std::numeric_limits<float>::quiet_NaN();
    const auto kept = kestruneamp::envelopeFilterSettings (p, fallback);
    EXPECT_EQ (kept.sensitivityDb, 12.0f);
    EXPECT_EQ (kept.mix, 0.3f);
    EXPECT_EQ (kept.keepHz, 150.0f);
    p.hasAmount = false;
    const auto missing = kestruneamp::envelopeFilterSettings (p, fallback);
    EXPECT_EQ (std::memcmp (&missing, &fallback, sizeof (fallback)), 0);
}

TEST (EnvelopeFilterRefresh, appliesOnlyARecordThatChanged)
{
    PreparedFilter filter;
    EnvelopeFilterRefresh refresh;
    EnvelopeFilterParameters p;
    ScopedAllocationCounter counter;
    EXPECT_TRUE (refresh.apply (filter, p));
    EXPECT_TRUE (refresh.apply (filter, p));
    EXPECT_EQ (refresh.changeCount(), 1u);
    p.amount = 0.0f;
    EXPECT_FALSE (refresh.apply (filter, p));
    EXPECT_EQ (refresh.changeCount(), 2u);
    p.hasAmount = false; // without the parameter the last record stays
    EXPECT_FALSE (refresh.apply (filter, p));
    EXPECT_EQ (refresh.changeCount(), 2u);
    EXPECT_EQ (counter.count(), 0);
}

TEST (EnvelopeFilter, sweepsBetweenTheRangeEndsWithTheKeyLevel)
{
    struct Case
    {
        float low, high;
        int down;
        double sampleRate;
        float quietHz, loudHz;
    };
    for (const auto& c : { Case { 100.0f, 1500.0f, 0, sampleRate48k, 100.0f, 1500.0f }, Case { 150.0f, 3000.0f, 0, sampleRate48k, 150.0f, 3000.0f },
                           Case { 300.0f, 6000.0f, 1, sampleRate48k, 6000.0f, 300.0f }, Case { 3000.0f, 150.0f, 1, sampleRate48k, 3000.0f, 150.0f },
                           Case { 5.0f, 20000.0f, 0, sampleRate48k, 20.0f, 12000.0f }, Case { 300.0f, 6000.0f, 0, 8000.0, 300.0f, 3600.0f } })
    {
        auto s = settings (0, 1.0f);
        s.rangeLowHz = c.low;
        s.rangeHighHz = c.high;
        s.down = c.down;
        PreparedFilter filter (s, c.sampleRate);
        // A key at or below 10^(-(6 + 30) / 20) leaves the sweep where it starts.
        const auto quiet = std::vector<float> (4800, 0.015f);
        run (filter, std::vector<float> (4800, 0.0f), &quiet);
        EXPECT_NEAR (filter.displayCutoff(), c.quietHz, c.quietHz * 1e-5f) << c.low << " " << c.down;
        // A key above -6 dBFS opens it to the other end.
        const auto loud = std::vector<float> (4800, 0.6f);
        run (filter, std::vector<float> (4800, 0.0f), &loud);
        EXPECT_NEAR (filter.displayCutoff(), c.loudHz, c.loudHz * 1e-5f) << c.low << " " << c.down;
    }
}

TEST (EnvelopeFilter, lowPassesAtTheClosedCutoff)
{
    const std::vector<float> quietKey (9600, 0.0f);
    PreparedFilter lowPass (settings (0, 0.0f));
    const double passband = gainDb (lowPass, 50.0, quietKey);
    EXPECT_NEAR (passband, 20.0 * std::log10 (0.5 / (1.0 - (50.0 / 150.0) * (50.0 / 150.0))), 0.3); // comp 1/sqrt 4
    PreparedFilter stopband (settings (0, 0.0f));
    EXPECT_LT (gainDb (stopband, 2400.0, quietKey), passband - 40.0);
}

TEST (EnvelopeFilter, keepsTheLowsUnfilteredInBothModes)
{
    const std::vector<float> quietKey (9600, 0.0f);
    for (int bandpass : { 0, 1 })
    {
        PreparedFilter keeping (settings (bandpass, 1.0f));
        EXPECT_NEAR (gainDb (keeping, 40.0, quietKey), 0.0, 0.5) << bandpass;
        PreparedFilter plain (settings (bandpass, 0.0f));
        EXPECT_LT (gainDb (plain, 40.0, quietKey), -4.0) << bandpass;
    }
}

TEST (EnvelopeFilter, crossfadesFromLowPassToBandPassIn250MsWithoutAStep)
{
    PreparedFilter filter (settings (0, 1.0f));
    const auto in = sine (48000, 220.0, 0.3);
    std::vector<float> first (in.begin(), in.begin() + 4800);
    first = run (filter, first);
    filter.applySettings (settings (1, 1.0f));
    std::vector<float> rest (in.begin() + 4800, in.end());
    rest = run (filter, rest);
    EXPECT_EQ (filter.bandPassCounter(), 2 * 1200 + 9600);
    EXPECT_EQ (filter.lowPassCounter(), 0);

    const float steady = std::max (largestStep (first, 2400, 4800), largestStep (rest, 24000, 43200));
    EXPECT_LT (largestStep (rest, 0, 13000), 1.1f * steady);
}

TEST (EnvelopeFilter, fadesOutAndThenLeavesTheAudioBitIdentical)
{
    for (int bandpass : { 0, 1 })
    {
        PreparedFilter filter (settings (bandpass, 1.0f));
        run (filter, sine (4800, 220.0));
        filter.applySettings (settings (bandpass, 1.0f, 0.0f));
        const auto fading = sine (bandpass != 0 ? 12800 : 1024, 220.0);
        EXPECT_NE (run (filter, fading), fading);
        EXPECT_TRUE (filter.isSilent()) << bandpass;
        const auto after = sine (1024, 220.0);
        EXPECT_EQ (run (filter, after), after);

        // Switched in again it fades in from dry instead of jumping.
        filter.applySettings (settings (bandpass, 1.0f, 1.0f));
        const auto back = sine (1024, 220.0);
        const auto out = run (filter, back);
        EXPECT_FALSE (filter.isSilent());
        EXPECT_NEAR (out[0], back[0], 1e-3f);
    }
}

TEST (EnvelopeFilter, passesANonFiniteSampleAndStaysClean)
{
    PreparedFilter filter (settings (1, 1.0f));
    auto in = sine (2048, 220.0);
    in[100] = std::numeric_limits<float>::quiet_NaN();
    in[200] = std::numeric_limits<float>::infinity();
    const auto out = run (filter, in);
    EXPECT_TRUE (std::isnan (out[100]));
    EXPECT_TRUE (std::isinf (out[200]));
    for (std::size_t i = 201; i < out.size(); ++i)
        ASSERT_TRUE (std::isfinite (out[i])) << i;
}

TEST (EnvelopeFilter, dampsByTheResonanceAndCompensatesItsGain)
{
    struct Case
    {
        float resonance;
        double k, comp;
    };
    for (const auto& c : { Case { 0.5f, 2.0, 1.0 }, Case { 12.0f, 1.0 / 12.0, 1.0 / std::sqrt (12.0) }, Case { 40.0f, 1.0 / 12.0, 1.0 / std::sqrt (12.0) } })
    {
        auto s = settings (0, 1.0f);
        s.resonance = c.resonance;
        PreparedFilter filter (s);
        run (filter, sine (64, 100.0));
        EXPECT_DOUBLE_EQ (filter.damping(), c.k);
        EXPECT_DOUBLE_EQ (filter.gainCompensation(), c.comp);
    }
}

TEST (EnvelopeFilter, advancesTheFollowerWithoutChannels)
{
    PreparedFilter filter (settings (0, 1.0f));
    const std::vector<float> key (4800, 0.6f);
    ScopedAllocationCounter counter;
    filter.process (nullptr, 0, 4800, key.data(), true);
    EXPECT_EQ (counter.count(), 0);
    EXPECT_NEAR (filter.displayCutoff(), 3000.0f, 0.1f);
    EXPECT_FALSE (EnvelopeFilter().isPrepared());
    EXPECT_FALSE (EnvelopeFilter().prepare (7999.0));
}
