#include "faceplate/DeviceScope.h"

#include "AllocationCounter.h"
#include "ComponentImage.h"
#include "GoldenImage.h"
#include "chain/AmpScopeFeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

using namespace kestruneamp;
using kestrune::testing::paintComponent;

namespace
{
// A TONE scope on its own feed, shown, with an EQ response and a tap of its own.
struct ToneFixture
{
    std::unique_ptr<AmpScopeFeed> feed = std::make_unique<AmpScopeFeed>();
    std::unique_ptr<LiveSpectrum::Tap> tap = std::make_unique<LiveSpectrum::Tap>();
    std::function<double (double)> eq = [] (double hz) { return 6.0 * std::exp (-std::pow (std::log (hz / 300.0), 2.0)); };
    std::unique_ptr<DeviceScope> scope;

    explicit ToneFixture (int w = 480, int h = 270)
    {
        feed->prepare (48000.0);
        scope = std::make_unique<DeviceScope> (*feed, [this] (double hz) { return eq (hz); });
        scope->mode = DeviceScope::tone;
        scope->setSize (w, h);
        scope->setVisible (true);
    }

    // The amp's input and output: a 220 Hz tone with its harmonics and a little noise.
    void play (int samples)
    {
        std::vector<float> in (static_cast<std::size_t> (samples)), out (in.size());
        for (std::size_t i = 0; i < in.size(); ++i)
        {
            const double t = static_cast<double> (phase + i) / 48000.0;
            in[i] = 0.3f * static_cast<float> (std::sin (2.0 * std::numbers::pi * 220.0 * t));
            out[i] = std::tanh (3.0f * in[i]) + 0.01f * noise (rng);
        }
        phase += in.size();
        feed->feed (in.data(), out.data(), samples);
    }

    // Hands the tap a frame of the order, the same tone.
    void handOver (int order)
    {
        const int n = 1 << order;
        for (int i = 0; i < n; ++i)
        {
            const double t = static_cast<double> (i) / 48000.0;
            tap->frame[static_cast<std::size_t> (i)] = static_cast<float> (0.5 * std::sin (2.0 * std::numbers::pi * 220.0 * t)
                                                                           + 0.1 * std::sin (2.0 * std::numbers::pi * 3300.0 * t))
                                                       + 0.002f * noise (rng);
        }
        tap->frameSize = n;
        tap->order = order;
        tap->ready.store (1, std::memory_order_release);
    }

    std::size_t phase = 0;
    std::mt19937 rng { 7 };
    std::uniform_real_distribution<float> noise { -1.0f, 1.0f };
};

juce::File toneGolden (const char* name) { return juce::File (KESTRUNE_GOLDEN_DIR).getChildFile (name); }
} // namespace

TEST (ToneView, drawsThePlainSpectrumWithoutATapOrWithSpectraOffAndFollowsTheFlagOnTheNextPaint)
{
    ToneFixture f;
    f.play (4096);
    paintComponent (*f.scope);
    EXPECT_EQ (f.scope->toneView.lastKind(), ToneView::plain) << "no tap";

    std::atomic<bool> show { true };
    f.scope->tap = f.tap.get();
    f.scope->showSpectra = &show;
    paintComponent (*f.scope);
    EXPECT_EQ (f.scope->toneView.lastKind(), ToneView::live);
    show = false;
    paintComponent (*f.scope);
    EXPECT_EQ (f.scope->toneView.lastKind(), ToneView::plain);
    show = true;
    f.scope->wantedOrder = 14;
    paintComponent (*f.scope);
    EXPECT_EQ (f.scope->toneView.lastKind(), ToneView::analyser);

    f.scope->response = nullptr;
    paintComponent (*f.scope);
    EXPECT_EQ (f.scope->toneView.lastKind(), ToneView::none) << "no response: the frame only";
}

TEST (ToneView, thePlainSpectrumRisesAtOnceAndFallsByFifteenPercentPerPaint)
{
    ToneFixture f;
    const auto& levels = f.scope->toneView.plainLevels();
    const auto bin = static_cast<std::size_t> (std::lround (220.0 * 2048.0 / 48000.0));
    paintComponent (*f.scope);
    EXPECT_EQ (levels[bin], 0.0f) << "no window before the amp has run";

    f.play (4096);
    paintComponent (*f.scope);
    const float first = levels[bin];
    EXPECT_LT (first, 0.0f);
    EXPECT_EQ (levels[800], -78.0f * 0.15f) << "0 dB at start sinks to the floor by 15 % per paint";
}

TEST (ToneView, theTapHandOffAnalysesFramesOfTheWantedOrderOnlyAndOnlyWhileShown)
{
    ToneFixture f;
    f.scope->tap = f.tap.get();
    f.scope->wantedOrder = 14;
    f.handOver (14);
    f.scope->setVisible (false);
    f.scope->tick();
    EXPECT_EQ (f.tap->ready.load(), 1) << "a hidden scope leaves the frame";

    f.scope->setVisible (true);
    f.scope->tick();
    EXPECT_EQ (f.tap->ready.load(), 0);
    const auto& analyser = f.scope->toneAnalyser;
    ASSERT_TRUE (analyser.segment (0).hasData);
    const int bin = static_cast<int> (std::lround (220.0 * 16384.0 / 48000.0));
    EXPECT_GT (analyser.smoothedPower (0, bin), 1e-3) << "the first frame shows at full level";
    EXPECT_EQ (analyser.smoothedPower (0, bin), analyser.peakPower (0, bin));

    const double before = analyser.smoothedPower (0, bin);
    f.handOver (11);
    f.scope->tick();
    EXPECT_EQ (f.tap->ready.load(), 0) << "consumed";
    EXPECT_EQ (analyser.smoothedPower (0, bin), before) << "dropped: an idle tick, not yet the long decay";
    EXPECT_EQ (analyser.idleTicks(), 1);

    f.scope->wantedOrder = 11;
    f.handOver (11);
    f.scope->tick();
    EXPECT_GT (f.scope->spectrum.smoothed[static_cast<std::size_t> (std::lround (220.0 * 2048.0 / 48000.0))], -200.0f);
}

TEST (ToneView, theResolutionSwitchPointsScaleWithTheSampleRate)
{
    const ToneAnalyser analyser; // 16,384, 4,096 and 1,024 points, no data yet
    struct Case
    {
        double rate, hz;
        int segment;
    };
    // At 48 kHz the switch points lie near 812 Hz and 3.25 kHz; at 44.1 kHz 0.919 times that.
    for (const auto& c : { Case { 48000.0, 800.0, 0 }, Case { 48000.0, 820.0, 1 }, Case { 48000.0, 3200.0, 1 },
                           Case { 48000.0, 3300.0, 2 }, Case { 44100.0, 740.0, 0 }, Case { 44100.0, 760.0, 1 },
                           Case { 44100.0, 2950.0, 1 }, Case { 44100.0, 3020.0, 2 }, Case { 32000.0, 16001.0, -1 } })
        EXPECT_EQ (ToneView::segmentFor (analyser, c.hz, c.rate), c.segment) << c.rate << " " << c.hz;
}

TEST (ToneView, theEqCurveSitsOnTheEdgesBeyondTwentyDecibels)
{
    const juce::Rectangle<float> inner (6.0f, 6.0f, 468.0f, 258.0f);
    EXPECT_EQ (ToneView::eqY (inner, 25.0), 6.0f);
    EXPECT_EQ (ToneView::eqY (inner, 20.0), 6.0f);
    EXPECT_EQ (ToneView::eqY (inner, -30.0), 264.0f);
    EXPECT_EQ (ToneView::eqY (inner, std::nan ("")), 264.0f);
    EXPECT_FLOAT_EQ (ToneView::eqY (inner, 10.0), 6.0f + 258.0f / 4.0f);

    ToneFixture f;
    f.eq = [] (double hz) { return hz < 1000.0 ? 40.0 : -40.0; };
    const auto img = paintComponent (*f.scope);
    const auto orangeAt = [&img] (int x, int y) {
        const auto c = img.getPixelAt (x, y);
        return c.getRed() > 150 && c.getGreen() < 160 && c.getBlue() < 110;
    };
    EXPECT_TRUE (orangeAt (100, 6) || orangeAt (100, 7)) << "+40 dB on the top edge";
    EXPECT_TRUE (orangeAt (400, 263) || orangeAt (400, 264)) << "-40 dB on the bottom edge";
}

TEST (ToneView, pointsAboveNyquistLieOnTheBottomEdge)
{
    ToneFixture f;
    f.scope->tap = f.tap.get();
    f.scope->sampleRate = 32000.0;
    f.eq = [] (double) { return 0.0; };
    const auto xOf = [] (double hz) { return 6 + static_cast<int> (468.0 * std::log (hz / 20.0) / std::log (1000.0)); };
    for (const int order : { 11, 14 })
    {
        f.scope->wantedOrder = order;
        for (int frame = 0; frame < 12; ++frame)
        {
            f.handOver (order);
            f.scope->tick();
        }
        // The noise fills every bin below Nyquist.
        const auto img = paintComponent (*f.scope);
        const auto blueAbove = [&img] (int x) {
            int n = 0;
            for (int y = 20; y < 250; ++y)
            {
                const auto c = img.getPixelAt (x, y);
                n += c.getBlue() > c.getRed() + 20 && c.getBlue() > 60 ? 1 : 0;
            }
            return n;
        };
        EXPECT_GT (blueAbove (xOf (12000.0)), 0) << order;
        EXPECT_EQ (blueAbove (xOf (18000.0)), 0) << order;
    }
}

TEST (ToneView, paintsEachSpectrumLikeItsGoldenImage)
{
    struct View
    {
        bool tap;
        int order;
        const char* file;
    };
    for (const auto& v : { View { false, 11, "device-scope-tone-plain.png" }, View { true, 11, "device-scope-tone-live.png" },
                           View { true, 14, "device-scope-tone-analyser.png" } })
    {
        ToneFixture f;
        f.play (4096);
        for (int paint = 0; paint < 40; ++paint) // the plain spectrum settles from 0 dB
            paintComponent (*f.scope);
        if (v.tap)
        {
            f.scope->tap = f.tap.get();
            f.scope->wantedOrder = v.order;
            for (int frame = 0; frame < 12; ++frame)
            {
                f.handOver (v.order);
                f.scope->tick();
            }
        }
        EXPECT_TRUE (kestrune::testing::matchesGoldenImage (paintComponent (*f.scope), toneGolden (v.file))) << v.file;
    }
}

TEST (ToneView, theScopesTicksAllocateNothingAtEitherOrder)
{
    if (! kestrune::testing::allocationCountingWorks())
        GTEST_SKIP() << "allocation counting is partial in this build";
    ToneFixture f;
    f.scope->tap = f.tap.get();
    for (const int order : { 11, 14 })
    {
        f.scope->wantedOrder = order;
        f.handOver (order);
        f.scope->tick(); // the first frame after a change of order
        for (int tick = 0; tick < 20; ++tick)
        {
            if (tick % 2 == 0)
                f.handOver (tick % 4 == 0 ? order : 25 - order);
            kestrune::testing::ScopedAllocationCounter counter;
            f.scope->tick();
            EXPECT_EQ (counter.count(), 0) << order << " " << tick;
        }
    }
}
