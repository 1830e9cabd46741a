#include "FaceplateTestProcessor.h"
#include "MenuCatcher.h"
#include "SyntheticInput.h"
#include "faceplate/FilterBlock.h"
#include "tables/Palette.h"

#include <gtest/gtest.h>

using kestrune::testing::setPlain;
using kestruneamp::FilterCurve;

namespace
{
struct EnvelopePanel : kestrune::testing::LaidOutFaceplate
{
    EnvelopePanel()
    {
        ring().prepare (48000.0);
        setPlain (processor, "filter", 1.0f);
    }

    kestruneamp::EnvelopeViewRing& ring() { return processor.renderChain().published().envelopeView; }
    FilterCurve& curve() { return view.envelopeBlock()->curve; }
    // The filter stage writing 5 ms frames with a moving cutoff.
    void write (int frames)
    {
        ring().start();
        for (int i = 0; i < frames; ++i)
            ring().afterChunk (300.0f + 10.0f * static_cast<float> (ring().writeCount()), 240);
    }
};
} // namespace

TEST (FilterCurve, frequencyTextsAndTheRestLabelFollowTheDirection)
{
    EnvelopePanel e;
    for (const auto& [hz, text] : { std::pair { 150.0f, "150" }, { 3000.0f, "3K" }, { 1500.0f, "1.5K" }, { 999.6f, "1000" } })
        EXPECT_EQ (FilterCurve::frequencyText (hz), text) << hz;

    setPlain (e.processor, "filter_direction", 1.0f);
    const auto s = e.curve().settings();
    EXPECT_EQ (FilterCurve::restHz (s), 3000.0f);
    EXPECT_LT (FilterCurve::reachHz (s), 3000.0f);
    EXPECT_EQ (kestrune::testing::menuLines (e.curve().rangeList()),
               (std::vector<std::string> { "Low   1.5K #1", "Mid   3K #2 ticked", "High   6K #3" }));
    setPlain (e.processor, "filter_direction", 0.0f);
    EXPECT_EQ (kestrune::testing::menuLines (e.curve().rangeList())[1], "Mid   150 #2 ticked");
}

TEST (FilterCurve, noAmountOrASwitchedOffBlockGivesAFlatCurveAtTheRest)
{
    EnvelopePanel e;
    for (const auto& [id, value] : { std::pair { "filter", 0.0f }, { "filter_on", 0.0f } })
    {
        setPlain (e.processor, "filter", 1.0f);
        setPlain (e.processor, "filter_on", 1.0f);
        setPlain (e.processor, id, value);
        const auto s = e.curve().settings();
        EXPECT_EQ (s.mix, 0.0f) << id;
        EXPECT_EQ (FilterCurve::reachHz (s), FilterCurve::restHz (s)) << id;
        for (const float hz : { 40.0f, 150.0f, 1000.0f, 8000.0f })
            EXPECT_NEAR (FilterCurve::responseDb (s, 500.0f, hz, 48000.0), 0.0f, 1e-4f) << id << " " << hz;
    }
    setPlain (e.processor, "filter_on", 1.0f);
    setPlain (e.processor, "filter", 0.0f);
    EXPECT_NEAR (e.curve().getAlpha(), kestruneamp::theme::offAlpha, 0.01f) << "the block dims its idle curve";
}

TEST (FilterCurve, keepLowsInBandPassIsFlatBelowTheKeepFrequency)
{
    kestruneamp::EnvelopeFilter::Settings s;
    s.bandpass = 1;
    s.keepLows = 1.0f;
    s.keepHz = 150.0f;
    s.mix = 1.0f;
    for (const float hz : { 20.0f, 30.0f, 40.0f })
        EXPECT_NEAR (FilterCurve::responseDb (s, 2000.0f, hz, 48000.0), 0.0f, 0.3f) << hz;
    EXPECT_LT (FilterCurve::responseDb (s, 2000.0f, 300.0f, 48000.0), -6.0f) << "above it, the band-pass";
    EXPECT_NEAR (FilterCurve::responseDb (s, 2000.0f, 2000.0f, 48000.0), 20.0f * std::log10 (2.0f), 0.3f)
        << "at the cutoff, the band-pass's peak Q scaled by 1 / sqrt (Q)";
    s.keepLows = 0.0f;
    EXPECT_LT (FilterCurve::responseDb (s, 2000.0f, 30.0f, 48000.0), -20.0f);
}

TEST (FilterCurve, readsWholeEntriesAndDrawsNoGhostsFromBeforeItWasShown)
{
    EnvelopePanel e;
    auto& curve = e.curve();
    e.write (40);
    // Shown: the view starts at the current count, so nothing older draws.
    curve.check (true);
    EXPECT_TRUE (e.ring().shown.load());
    EXPECT_EQ (curve.viewStartCounter(), 40);
    EXPECT_EQ (curve.historyCount(), 33);
    std::array<float, 8> ghosts {};
    std::array<int, 8> ages {};
    EXPECT_EQ (curve.ghostCutoffs (ghosts, ages), 0);

    e.write (12);
    curve.check (true);
    // The newest is entry 51: the ghosts 4 and 8 entries back are new enough, 12 back is not.
    ASSERT_EQ (curve.ghostCutoffs (ghosts, ages), 2);
    EXPECT_EQ (ages[0], 2);
    EXPECT_FLOAT_EQ (ghosts[1], 300.0f + 10.0f * 47.0f);

    // Hidden and shown again: the old entries no longer ghost.
    curve.check (false);
    EXPECT_FALSE (e.ring().shown.load());
    curve.check (true);
    EXPECT_EQ (curve.ghostCutoffs (ghosts, ages), 0);

    // Entries overwritten since the count was taken are dropped.
    e.write (300);
    curve.readRing (60);
    EXPECT_EQ (curve.historyCount(), 0);
}

TEST (FilterCurve, theRestLabelOpensTheRangeListAndElsewhereTheBlockMenu)
{
    EnvelopePanel e;
    auto& curve = e.curve();
    kestrune::testing::MenuCatcher menus;
    int blockMenus = 0;
    curve.onMenu = [&blockMenus] (juce::Point<int>) { ++blockMenus; };
    kestrune::testing::click (curve, curve.labelBounds().getCentre().toFloat());
    ASSERT_EQ (menus.shown.size(), 1u);
    e.processor.workspace().flushPending();
    const auto before = e.processor.workspace().activeHistory().undoSteps.size();
    menus.last().choose (3);
    EXPECT_FLOAT_EQ (e.processor.parameter ("filter_range")->convertFrom0to1 (e.processor.parameter ("filter_range")->getValue()), 2.0f);
    e.processor.workspace().flushPending();
    EXPECT_EQ (e.processor.workspace().activeHistory().undoSteps.size(), before + 1);
    curve.takeRange (4);
    EXPECT_FLOAT_EQ (e.processor.parameter ("filter_range")->convertFrom0to1 (e.processor.parameter ("filter_range")->getValue()), 2.0f);

    kestrune::testing::click (curve, { curve.getWidth() / 2.0f, curve.getHeight() / 2.0f });
    EXPECT_EQ (blockMenus, 1);
    const auto label = curve.labelBounds();
    EXPECT_GE (label.getX(), 4);
    EXPECT_LE (label.getRight(), curve.getWidth() - 4);
}
