#include "chain/OctaveDivider.h"
#include "chain/OctaveRefresh.h"

#include "AllocationCounter.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using kestrune::testing::ScopedAllocationCounter;
using kestruneamp::OctaveDivider;
using kestruneamp::OctaveParameters;
using kestruneamp::OctaveRefresh;

namespace
{
constexpr double sampleRate48k = 48000.0;
constexpr int block = 256;

struct PreparedOctave : OctaveDivider
{
    explicit PreparedOctave (float level = 1.25f, float toneHz = 2000.0f)
    {
        prepare (sampleRate48k);
        applySettings ({ level, toneHz, 10.0f, -50.0f });
    }
};

std::vector<float> run (OctaveDivider& octave, std::vector<float> x)
{
    return kestrune::testing::inBlocks ({ std::move (x) }, block, [&] (float* const* ch, int c, int n, int) {
        octave.process (ch, c, n);
    })[0];
}

// The amplitude of the component at hz in x[from..], by correlation.
double amplitudeAt (const std::vector<float>& x, std::size_t from, double hz)
{
    double re = 0.0, im = 0.0;
    const std::size_t n = x.size() - from;
    for (std::size_t i = from; i < x.size(); ++i)
    {
        const double w = 2.0 * std::numbers::pi * hz * static_cast<double> (i) / sampleRate48k;
        re += x[i] * std::cos (w);
        im += x[i] * std::sin (w);
    }
    return 2.0 * std::hypot (re, im) / static_cast<double> (n);
}

// |H| of the second-order Butterworth sections at f: high-pass and low-pass at their corners.
double highPassGain (double f, double corner) { return 1.0 / std::sqrt (1.0 + std::pow (corner / f, 4.0)); }
double lowPassGain (double f, double corner) { return 1.0 / std::sqrt (1.0 + std::pow (f / corner, 4.0)); }

std::vector<float> added (const std::vector<float>& out, const std::vector<float>& in)
{
    std::vector<float> d (out.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        d[i] = out[i] - in[i];
    return d;
}
} // namespace

TEST (OctaveRefresh, mapsTheKnobAndFollowsTheGateThreshold)
{
    struct Case
    {
        float octave;
        bool bass, present, on;
        float level;
    };
    for (const auto& c : { Case { 1.0f, true, true, true, 1.25f }, Case { 0.5f, true, true, true, 0.46875f },
                           Case { 0.0f, true, true, true, 0.0f }, Case { 2.0f, true, true, true, 1.25f },
                           Case { 1.0f, false, true, true, 0.0f }, Case { 1.0f, true, false, true, 0.0f },
                           Case { 1.0f, true, true, false, 0.0f } })
    {
        OctaveParameters p;
        p.octave = c.octave;
        p.bassChain = c.bass;
        p.octaveSwitches = { c.present, c.on };
        EXPECT_EQ (OctaveRefresh::settingsFor (p, 0.7f).level, c.level) << c.octave;
    }
    OctaveParameters p;
    p.octave = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (OctaveRefresh::settingsFor (p, 0.7f).level, 0.7f);

    struct Gate
    {
        float threshold;
        bool present, on;
        float tracking;
    };
    for (const auto& g : { Gate { -60.0f, true, true, -60.0f }, Gate { -10.0f, true, true, -20.0f }, Gate { -95.0f, true, true, -90.0f },
                           Gate { -60.0f, false, true, -50.0f }, Gate { -60.0f, true, false, -50.0f } })
    {
        p.gateThresholdDb = g.threshold;
        p.gateSwitches = { g.present, g.on };
        const auto s = OctaveRefresh::settingsFor (p, 1.0f);
        EXPECT_EQ (s.thresholdDb, g.tracking);
        EXPECT_EQ (s.cornerHz, 10.0f);
    }

    OctaveDivider octave;
    octave.prepare (sampleRate48k);
    OctaveRefresh refresh;
    p.octave = 0.5f;
    EXPECT_TRUE (refresh.apply (octave, p));
    EXPECT_TRUE (refresh.apply (octave, p));
    EXPECT_EQ (refresh.applicationCount(), 1u);
    p.octave = 0.0f;
    EXPECT_FALSE (refresh.apply (octave, p));
    EXPECT_EQ (refresh.applicationCount(), 2u);
}

TEST (OctaveDivider, followsABassNoteAnOctaveDownAtItsLevel)
{
    for (double hz : { 30.0, 41.2, 55.0, 98.0, 196.0, 400.0 })
    {
        for (double amplitude : { 0.05, 0.5 })
        {
            PreparedOctave octave;
            const auto in = kestrune::testing::sine (48000, hz, amplitude, sampleRate48k);
            const auto voice = added (run (octave, in), in);
            EXPECT_TRUE (octave.isLocked()) << hz << " " << amplitude;

            // A square at half the note, at 1.25 times the analysis band's peak, through the
            // tone low-pass and the 10 Hz high-pass.
            const double band = amplitude * highPassGain (hz, 20.0) * lowPassGain (hz, 400.0);
            const double square = 4.0 / std::numbers::pi * 1.25 * band;
            const double expected = square * highPassGain (hz / 2.0, 10.0) * lowPassGain (hz / 2.0, 2000.0);
            const double measured = amplitudeAt (voice, 24000, hz / 2.0);
            EXPECT_NEAR (20.0 * std::log10 (measured / expected), 0.0, 0.5) << hz << " " << amplitude;
            // One flip per period of the note.
            EXPECT_NEAR (static_cast<double> (octave.crossingCount()), hz, 2.0) << hz << " " << amplitude;
            // Nothing at the note itself: the voice is the octave alone.
            EXPECT_LT (amplitudeAt (voice, 24000, hz), 0.05 * measured) << hz << " " << amplitude;
        }
    }
}

TEST (OctaveDivider, staysSilentForNotesBelowTheLowestPeriodAndBelowTheThreshold)
{
    for (const auto& [hz, amplitude] : { std::pair { 18.0, 0.5 }, std::pair { 98.0, 0.002 } })
    {
        PreparedOctave octave;
        const auto in = kestrune::testing::sine (48000, hz, amplitude, sampleRate48k);
        const auto voice = added (run (octave, in), in);
        EXPECT_FALSE (octave.isLocked()) << hz;
        EXPECT_LT (*std::max_element (voice.begin(), voice.end()), 1e-3 * amplitude) << hz;
    }
}

TEST (OctaveDivider, fadesTheVoiceOutWhenTheNoteStops)
{
    PreparedOctave octave;
    auto in = kestrune::testing::sine (48000, 55.0, 0.5, sampleRate48k);
    std::fill (in.begin() + 24000, in.end(), 0.0f);
    const auto voice = added (run (octave, in), in);
    EXPECT_FALSE (octave.isLocked());
    // No crossing within two periods of the note: the tracker lets go and the voice fades in
    // 4 ms, long before the gate's hold would close it.
    float tail = 0.0f;
    for (std::size_t i = 24000 + 2400; i < voice.size(); ++i)
        tail = std::max (tail, std::fabs (voice[i]));
    EXPECT_EQ (tail, 0.0f);
    EXPECT_GT (std::fabs (voice[23900]), 0.0f);
}

TEST (OctaveDivider, rampsTheLevelAndGoesIdleAtZero)
{
    PreparedOctave octave (1.25f);
    const auto in = kestrune::testing::sine (24000, 55.0, 0.5, sampleRate48k);
    run (octave, in);
    ASSERT_TRUE (octave.isLocked());

    octave.applySettings ({ 0.0f, 2000.0f, 10.0f, -50.0f });
    const auto next = kestrune::testing::sine (1024, 55.0, 0.5, sampleRate48k, 24000);
    const auto ramped = added (run (octave, next), next);
    // The level falls over 20 ms (960 samples), then the stage idles at a 64-sample boundary.
    EXPECT_GT (std::fabs (ramped[400]), 0.0f);
    EXPECT_TRUE (std::all_of (ramped.begin() + 960, ramped.end(), [] (float v) { return v == 0.0f; }));
    EXPECT_TRUE (octave.isIdle());
    const auto after = kestrune::testing::sine (1024, 55.0, 0.5, sampleRate48k, 25024);
    EXPECT_EQ (run (octave, after), after);

    OctaveDivider fresh;
    fresh.prepare (sampleRate48k);
    fresh.applySettings ({ 0.0f, 120.0f, 10.0f, -50.0f });
    EXPECT_EQ (run (fresh, next), next);
    EXPECT_FALSE (OctaveDivider().prepare (768001.0));
}

TEST (OctaveDivider, ignoresNonFiniteInputAndRunsWithoutChannels)
{
    PreparedOctave octave;
    auto in = kestrune::testing::sine (24000, 55.0, 0.5, sampleRate48k);
    in[5000] = std::numeric_limits<float>::quiet_NaN();
    in[6000] = std::numeric_limits<float>::infinity();
    const auto out = run (octave, in);
    EXPECT_TRUE (std::isnan (out[5000]));
    for (std::size_t i = 6001; i < out.size(); ++i)
        ASSERT_TRUE (std::isfinite (out[i])) << i;
    EXPECT_TRUE (octave.isLocked());

    ScopedAllocationCounter counter;
    octave.process (nullptr, 0, 24000);
    EXPECT_EQ (counter.count(), 0);
    EXPECT_FALSE (octave.isLocked());
}
