#include "analysis/TunerAnalysis.h"

#include "AllocationCounter.h"
#include "TunerSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

using kestruneamp::TunerAnalysis;
using kestruneamp::TunerRing;

namespace
{
// The anti-alias cascade's gain at a frequency of the input rate.
double antiAliasGain (const TunerAnalysis& a, double hz)
{
    const auto z = std::polar (1.0, -2.0 * std::numbers::pi * hz / a.inputRate); // z^-1
    std::complex<double> h = 1.0;
    for (const auto& s : a.antiAlias)
        h *= (s.b0 + s.b1 * z + s.b2 * z * z) / (1.0 + s.a1 * z + s.a2 * z * z);
    return std::abs (h);
}
} // namespace

TEST (TunerAnalysis, preparesTheDecimationTheTimingsAndTheAntiAliasFilterPerRate)
{
    struct Case
    {
        double rate;
        int decimation;
        double decimatedRate;
        int hop;
        std::int64_t settle, reanalysis;
        int minimumWindow;
    };
    const Case cases[] = {
        { 44100.0, 18, 2450.0, 25, 613, 490, 2450 },
        { 48000.0, 20, 2400.0, 24, 600, 480, 2400 },
        { 96000.0, 40, 2400.0, 24, 600, 480, 2400 },
        { 192000.0, 80, 2400.0, 24, 600, 480, 2400 },
        { 8000.0, 3, 8000.0 / 3.0, 27, 667, 533, 2667 },
        { 4000.0, 3, 8000.0 / 3.0, 27, 667, 533, 2667 },
    };
    auto a = std::make_unique<TunerAnalysis>();
    for (const auto& c : cases)
    {
        a->prepare (c.rate);
        EXPECT_EQ (a->rate(), c.rate);
        EXPECT_EQ (a->decimation, c.decimation) << c.rate;
        EXPECT_DOUBLE_EQ (a->decimatedRate, c.decimatedRate) << c.rate;
        EXPECT_EQ (a->hop, c.hop) << c.rate;
        EXPECT_EQ (a->settleDelay, c.settle) << c.rate;
        EXPECT_EQ (a->reanalysisInterval, c.reanalysis) << c.rate;
        EXPECT_EQ (a->minimumWindow, c.minimumWindow) << c.rate;

        const double corner = 0.36 * c.decimatedRate;
        EXPECT_NEAR (antiAliasGain (*a, 0.0), 1.0, 1e-9) << c.rate;
        EXPECT_NEAR (20.0 * std::log10 (antiAliasGain (*a, corner)), -3.0103, 0.01) << c.rate;
        // Half the decimated rate, where aliases fold back, is well down.
        EXPECT_LT (20.0 * std::log10 (antiAliasGain (*a, 0.5 * c.decimatedRate)), -20.0) << c.rate;
        EXPECT_NEAR (a->upperLimit, corner, 1e-9) << c.rate;
        EXPECT_NEAR (a->searchCeiling, (corner - 20.0) / 1.15, 1e-9) << c.rate;
    }
}

TEST (TunerAnalysis, ordersTheStringsByTargetWithTiesByIndex)
{
    auto a = std::make_unique<TunerAnalysis>();
    a->prepare (48000.0);
    for (const auto& row : kestruneamp::tunings)
    {
        a->setTuning (row, 440.0);
        for (int k = 0; k < a->stringCount; ++k)
            EXPECT_EQ (a->stringOrder[static_cast<std::size_t> (k)], k) << row.id;
    }
    kestruneamp::Tuning row = kestruneamp::tunings[0];
    row.stringCount = 4;
    row.midiNotes = { 45, 40, 45, 38, 0, 0 };
    a->setTuning (row, 440.0);
    EXPECT_EQ (a->stringOrder, (std::array<std::int32_t, 6> { 3, 1, 0, 2, 4, 5 }));
}

namespace
{
// The analyser on a ring fed in the driver's 30 Hz ticks; every tick is checked to allocate
// nothing. Each window started is noted, with the decimated time at the end of the tick that
// finished it (published or abandoned), and the work of every tick.
struct Stepped
{
    struct Window
    {
        std::int64_t now, start;
        std::int32_t length, onsetId;
        std::int64_t ended = -1;
        bool published = false;
    };

    double rate;
    std::unique_ptr<TunerRing> ring = std::make_unique<TunerRing>();
    std::unique_ptr<TunerAnalysis> a = std::make_unique<TunerAnalysis>();
    std::vector<Window> windows;
    std::vector<double> workPerTick;
    std::vector<bool> runningAfterTick;

    explicit Stepped (double sampleRate) : rate (sampleRate) { a->prepare (rate); }

    int tick() const { return static_cast<int> (rate / 30.0); }
    std::int64_t decimated (double seconds) const { return static_cast<std::int64_t> (seconds * a->decimatedRate); }

    void analyse()
    {
        const double work = a->workDone;
        const auto lastWindow = a->lastWindowTime;
        const auto lastEnd = a->result.windowEnd;
        {
            kestrune::testing::ScopedAllocationCounter counter;
            a->analyse (*ring);
            EXPECT_EQ (counter.count(), 0);
        }
        workPerTick.push_back (a->workDone - work);
        runningAfterTick.push_back (a->analysisRunning);
        if (a->lastWindowTime != lastWindow)
        {
            if (! windows.empty() && windows.back().ended < 0)
                windows.back().ended = static_cast<std::int64_t> (a->decimatedCount); // abandoned for this one
            windows.push_back ({ a->lastWindowTime, a->windowStart, a->windowLength, a->windowOnsetId });
        }
        if (! windows.empty() && windows.back().ended < 0 && ! a->analysisRunning)
        {
            windows.back().ended = static_cast<std::int64_t> (a->decimatedCount);
            windows.back().published = a->result.windowEnd != lastEnd;
        }
    }

    void play (const std::vector<float>& signal, double fromSeconds, double toSeconds)
    {
        for (auto i = static_cast<std::size_t> (fromSeconds * rate); i + static_cast<std::size_t> (tick()) <= static_cast<std::size_t> (toSeconds * rate);
             i += static_cast<std::size_t> (tick()))
        {
            tunertest::feed (*ring, signal, i, i + static_cast<std::size_t> (tick()));
            analyse();
        }
    }
};

// Plucks (seconds, amplitude) over silence.
std::vector<float> plucks (double rate, double seconds, std::initializer_list<std::pair<double, double>> notes)
{
    std::vector<float> out (static_cast<std::size_t> (seconds * rate));
    for (const auto& [at, amplitude] : notes)
    {
        tunertest::Pluck pluck;
        pluck.hz = 55.0;
        pluck.rate = rate;
        pluck.amplitude = amplitude;
        const auto onset = static_cast<int> (at * rate);
        const auto note = pluck.render (static_cast<int> (out.size()), onset);
        for (std::size_t i = static_cast<std::size_t> (onset); i < out.size(); ++i)
            out[i] += note[i];
    }
    return out;
}
} // namespace

TEST (TunerAnalysis, aPluckCountsOnceAndIsMeasuredFromItsSettledSecondEvery200MsOverAtMost4096Samples)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        Stepped s (rate);
        s.play (plucks (rate, 5.0, { { 1.0, 0.3 } }), 0.0, 5.0);
        const auto onset = s.decimated (1.0);
        EXPECT_EQ (s.a->onsetCount, 1) << rate;
        EXPECT_GE (s.a->lastOnset, onset) << rate;
        EXPECT_LE (s.a->lastOnset, onset + 3 * s.a->hop) << rate;

        // With no onset seen a window may start on the silence (the core rejects it for level).
        ASSERT_GE (s.windows.size(), 2u);
        EXPECT_EQ (s.windows[0].onsetId, 0);
        EXPECT_EQ (s.windows[0].start, 0);

        const auto step = static_cast<std::int64_t> (s.tick() / s.a->decimation) + 2;
        const std::int64_t settled = s.a->lastOnset + s.a->settleDelay;
        std::size_t first = 1;
        EXPECT_EQ (s.windows[first].onsetId, 1);
        EXPECT_GE (s.windows[first].now, settled + s.a->minimumWindow) << rate;
        EXPECT_LT (s.windows[first].now, settled + s.a->minimumWindow + step) << rate;
        EXPECT_GE (s.windows[first].now - onset, s.decimated (1.25)) << rate;
        for (std::size_t k = first; k < s.windows.size(); ++k)
        {
            const auto& w = s.windows[k];
            EXPECT_EQ (w.start, std::max (settled, w.now - TunerAnalysis::maxWindow)) << rate << " window " << k;
            EXPECT_EQ (w.length, w.now - w.start);
            // The next window starts in the first tick that is both 0.2 s on and free of the
            // previous window's analysis.
            if (k > first)
            {
                const auto& previous = s.windows[k - 1];
                EXPECT_TRUE (previous.published) << rate << " window " << k;
                EXPECT_GE (w.now - previous.now, s.a->reanalysisInterval) << rate << " window " << k;
                EXPECT_LT (w.now - std::max (previous.now + s.a->reanalysisInterval, previous.ended), step) << rate << " window " << k;
            }
        }
        EXPECT_EQ (s.windows.back().length, TunerAnalysis::maxWindow) << rate;
    }
}

TEST (TunerAnalysis, aRiseWithinTheHoldOffMovesTheOnsetWithoutCountingIt)
{
    Stepped s (48000.0);
    s.play (plucks (48000.0, 3.5, { { 1.0, 0.05 }, { 1.1, 0.3 } }), 0.0, 3.5);
    EXPECT_EQ (s.a->onsetCount, 1);
    EXPECT_GE (s.a->lastOnset, s.decimated (1.1));
    EXPECT_LE (s.a->lastOnset, s.decimated (1.1) + 3 * s.a->hop);
    ASSERT_GE (s.windows.size(), 2u);
    EXPECT_EQ (s.windows[1].start, s.a->lastOnset + s.a->settleDelay);
    EXPECT_GE (s.windows[1].now, s.decimated (1.1) + s.decimated (1.25));
}

TEST (TunerAnalysis, aNewOnsetAbandonsTheRunningWindowAndEachCallStopsAtTheWorkBudget)
{
    // One note alone: every window of it is published, and a call that leaves its window running
    // has spent the whole budget.
    Stepped alone (48000.0);
    alone.play (plucks (48000.0, 4.5, { { 1.0, 0.3 } }), 0.0, 4.5);
    std::size_t spanning = 0;
    for (std::size_t k = 1; k < alone.windows.size(); ++k)
    {
        EXPECT_TRUE (alone.windows[k].published || alone.windows[k].ended < 0) << k;
        if (spanning == 0 && alone.windows[k].ended - alone.windows[k].now > 2 * alone.tick() / alone.a->decimation)
            spanning = k;
    }
    for (std::size_t t = 0; t < alone.workPerTick.size(); ++t)
        if (alone.runningAfterTick[t])
        {
            EXPECT_GE (alone.workPerTick[t], TunerAnalysis::workBudget) << t;
        }
    // A window that takes three ticks or more, to pluck again into.
    ASSERT_GT (spanning, 0u);
    const auto w = alone.windows[spanning];
    const double secondOnset = static_cast<double> (w.now / 80) / 30.0; // the tick after the one that started it

    Stepped s (48000.0);
    const auto signal = plucks (48000.0, 4.5 + secondOnset, { { 1.0, 0.3 }, { secondOnset, 0.3 } });
    s.play (signal, 0.0, secondOnset + 1.4);
    EXPECT_EQ (s.a->onsetCount, 2);
    ASSERT_GT (s.windows.size(), spanning);
    EXPECT_EQ (s.windows[spanning].now, w.now);
    EXPECT_FALSE (s.windows[spanning].published);
    // The next window is the second note's, once it settled.
    ASSERT_EQ (s.windows.size(), spanning + 2);
    EXPECT_EQ (s.windows.back().onsetId, 2);
    EXPECT_EQ (s.windows.back().start, s.a->lastOnset + s.a->settleDelay);
}

TEST (TunerAnalysis, anIntakeGapActsAsAnUncountedOnsetExceptOnTheFirstCallAfterAReset)
{
    Stepped s (48000.0);
    // A chord of three steady tones with their low harmonics, work for the core over more than
    // one call. The floor is raised while the first call starts from cleared filters and while the
    // gap's jump passes, so that neither click counts as a note.
    const double turn = 2.0 * std::numbers::pi;
    std::vector<float> tone (300000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        for (const double hz : { 40.0, 57.3, 76.1 })
            for (int k = 1; k <= 4; ++k)
                tone[i] += static_cast<float> (0.01 / k * std::sin (turn * k * hz * static_cast<double> (i) / 48000.0 + k));
    std::size_t fed = 0;
    auto feed = [&] (std::size_t n) {
        tunertest::feed (*s.ring, tone, fed, fed + n);
        fed += n;
    };
    feed (100000);
    auto unprepared = std::make_unique<TunerAnalysis>();
    unprepared->analyse (*s.ring);
    EXPECT_EQ (unprepared->decimatedCount, 0u);
    s.a->floorAmplitude = 1.0;
    s.analyse();
    s.a->floorAmplitude = 0.001;
    // The first call takes only the newest 24,576 samples and counts no gap.
    EXPECT_EQ (s.a->decimatedCount, 24576u / 20u);
    EXPECT_FALSE (s.a->onsetSeen);

    // Exactly the most one call takes is no gap either; the tone's window is under way.
    feed (24576);
    s.analyse();
    EXPECT_FALSE (s.a->onsetSeen);
    EXPECT_TRUE (s.a->analysisRunning);

    feed (24577);
    const auto before = s.a->decimatedCount;
    s.a->floorAmplitude = 1.0;
    s.analyse();
    s.a->floorAmplitude = 0.001;
    EXPECT_TRUE (s.a->onsetSeen);
    EXPECT_EQ (s.a->lastOnset, static_cast<std::int64_t> (before));
    EXPECT_EQ (s.a->onsetCount, 0);
    EXPECT_FALSE (s.a->analysisRunning);
    EXPECT_EQ (s.a->decimatedCount, 3u * 24576u / 20u);
    EXPECT_EQ (s.a->result.windowMs, 0.0f); // the abandoned window published nothing

    s.a->reset();
    std::fill (tone.begin(), tone.end(), 0.0f);
    feed (50000);
    s.analyse();
    EXPECT_FALSE (s.a->onsetSeen);
    EXPECT_EQ (s.a->decimatedCount, 24576u / 20u);
    EXPECT_EQ (s.a->lastWindowOnsetId, -1);

    // Nor does a first call whose copy the writer laps: the overwritten oldest samples are dropped.
    s.a->reset();
    feed (50000);
    struct Lap
    {
        TunerRing* ring;
        std::vector<float> block;
    } lap { s.ring.get(), std::vector<float> (10000, 0.0f) };
    s.a->duringIntake = [] (void* context) {
        auto* l = static_cast<Lap*> (context);
        l->ring->write (l->block.data(), static_cast<int> (l->block.size()));
    };
    s.a->duringIntakeContext = &lap;
    s.analyse();
    s.a->duringIntake = nullptr;
    EXPECT_FALSE (s.a->onsetSeen);
    EXPECT_EQ (s.a->decimatedCount, (24576u - (10000u - 8192u)) / 20u);
}
