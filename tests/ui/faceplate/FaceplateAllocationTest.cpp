#include "AllocationCounter.h"
#include "FaceplateTestProcessor.h"
#include "faceplate/FaceplateView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using kestrune::testing::ScopedAllocationCounter;
using kestrune::testing::setPlain;

namespace
{
struct Plate : kestrune::testing::LaidOutFaceplate
{
    // The feeds prepared and filled with a first stretch, as a running chain leaves them.
    Plate()
    {
        processor.renderChain().published().compHistory.prepare (48000.0);
        processor.renderChain().published().octaveScope.prepare (48000.0);
        feed (100);
    }

    kestruneamp::OctaveScope& scope() { return static_cast<kestruneamp::OctaveScope&> (*view.octaveBlock()->extraView); }

    // Feeds the graph's history and the scope's ring as the audio thread would.
    void feed (int blocks)
    {
        auto& published = processor.renderChain().published();
        std::vector<float> signal (256), reduction (256, -6.0f);
        for (int b = 0; b < blocks; ++b)
        {
            for (std::size_t i = 0; i < signal.size(); ++i)
                signal[i] = 0.5f * std::sin (0.01f * static_cast<float> (b * 256 + static_cast<int> (i)) + 1.0f);
            published.compHistory.gather (signal.data(), signal.data(), signal.data(), reduction.data(), 256, false, true);
            published.octaveScope.chunk (signal.data(), signal.data(), 256);
        }
    }
};
} // namespace

TEST (FaceplateAllocations, lampGraphAndScopeTicksAllocateNothing)
{
    if (! kestrune::testing::allocationCountingWorks())
        GTEST_SKIP() << "allocation counting is partial in this build";
    Plate p;
    auto& published = p.processor.renderChain().published();
    setPlain (p.processor, "limiter_on", 1.0f);
    p.view.limitBlock().lamp.timerCallback(); // the first text is formatted once

    p.view.gateBlock().lamp.timerCallback();
    std::int64_t counts[5] {};
    for (int tick = 0; tick < 10; ++tick)
    {
        p.feed (4);
        published.meters.limiterGainReduction = -0.5f * static_cast<float> (tick);
        const auto counted = [&counts] (int which, auto&& call) {
            ScopedAllocationCounter counter;
            call();
            counts[which] += counter.count();
        };
        counted (0, [&] { p.view.limitBlock().lamp.timerCallback(); });
        counted (1, [&] { p.view.gateBlock().lamp.timerCallback(); });
        counted (2, [&] { p.view.compBlock()->graph.pullHistory(); });
        counted (3, [&] { p.view.compBlock()->grColumn.timerCallback(); });
        counted (4, [&] { p.scope().analyse(); });
    }
    for (int which = 0; which < 5; ++which)
        EXPECT_EQ (counts[which], 0) << which;
    EXPECT_GT (p.view.compBlock()->graph.validEntries(), 0);
    EXPECT_GT (p.scope().validSamples(), 0);
}

TEST (FaceplateAllocations, repaintsAllocateTheSameEveryTime)
{
    if (! kestrune::testing::allocationCountingWorks())
        GTEST_SKIP() << "allocation counting is partial in this build";
    Plate p;
    p.view.compBlock()->graph.pullHistory();
    p.scope().analyse();

    juce::Image image (juce::Image::ARGB, 1130, 588, true, juce::SoftwareImageType());
    const auto paintOnce = [&] {
        juce::Graphics g (image);
        p.view.paintEntireComponent (g, true);
    };
    paintOnce();
    std::int64_t one = 0;
    {
        ScopedAllocationCounter counter;
        paintOnce();
        one = counter.count();
    }
    ScopedAllocationCounter counter;
    for (int i = 0; i < 100; ++i)
        paintOnce();
    EXPECT_EQ (counter.count(), 100 * one);
}

TEST (FaceplateAllocations, effectBlockTicksAllocateNothing)
{
    if (! kestrune::testing::allocationCountingWorks())
        GTEST_SKIP() << "allocation counting is partial in this build";
    Plate p;
    auto& published = p.processor.renderChain().published();
    published.chorusView.prepare (48000.0);
    published.envelopeView.prepare (48000.0);
    published.envelopeView.start();
    auto& reverb = p.view.reverbBlock();
    reverb.renderTailIfStale();
    auto& chorus = p.view.chorusBlock()->picture;
    auto& curve = p.view.envelopeBlock()->curve;
    curve.check (true);

    std::int64_t counts[4] {};
    for (int tick = 0; tick < 10; ++tick)
    {
        published.chorusView.advance (false, 480, true, 0.5f, 2.0f);
        published.envelopeView.afterChunk (300.0f + 20.0f * static_cast<float> (tick), 480);
        setPlain (p.processor, "reverb_decay", 1.0f + 0.05f * static_cast<float> (tick));
        const auto counted = [&counts] (int which, auto&& call) {
            kestrune::testing::ScopedAllocationCounter counter;
            call();
            counts[which] += counter.count();
        };
        counted (0, [&] { p.view.delayBlock().timerCallback(); });
        counted (1, [&] { reverb.timerCallback(); });
        counted (2, [&] { chorus.readRing (published.chorusView.writeCount()); });
        counted (3, [&] { curve.readRing (published.envelopeView.writeCount()); });
    }
    for (int which = 0; which < 4; ++which)
        EXPECT_EQ (counts[which], 0) << which;
    EXPECT_EQ (chorus.historyCount(), 20);
    EXPECT_GT (curve.historyCount(), 0);
    EXPECT_FALSE (reverb.isTailStale()) << "each tick rendered the changed tail";
}
