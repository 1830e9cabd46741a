#include "ComponentImage.h"
#include "FaceplateTestProcessor.h"
#include "SyntheticInput.h"
#include "faceplate/BlockBinders.h"
#include "faceplate/FaceplateView.h"

#include <gtest/gtest.h>

#include <cmath>

using kestrune::testing::chainProduct;
using kestrune::testing::setPlain;

namespace
{
struct Guards
{
    Guards()
    {
        view.setSize (1130, 588);
        view.resized();
    }

    kestruneamp::LevelMeters& meters() { return processor.renderChain().published().meters; }

    kestruneamp::AmpProcessor processor { chainProduct (1) };
    kestruneamp::FaceplateView view { processor };
};

// A lamp that counts the calls of its level function.
struct CountingLamp
{
    CountingLamp (juce::RangedAudioParameter& on, float levelValue)
        : lamp (
            on, [this, levelValue] { ++calls; return levelValue; }, flag)
    {
        lamp.setSize (60, 30);
    }

    std::atomic<bool> flag { false };
    int calls = 0;
    kestruneamp::GuardLamp lamp;
};
} // namespace

TEST (GuardBlocks, meterFunctionsScaleTheGateAndLimiterReadings)
{
    kestruneamp::LevelMeters meters;
    struct Case
    {
        float input, gain, expected;
    };
    for (const auto& c : { Case { -89.6f, -20.0f, 0.0f }, Case { -40.0f, -20.0f, 0.5f }, Case { -40.0f, -90.0f, 2.25f } })
    {
        meters.inputLevelDb = c.input;
        meters.gateGainDb = c.gain;
        EXPECT_FLOAT_EQ (kestruneamp::bass::gateMeter (meters), c.expected) << c.input << " " << c.gain;
    }
    meters.limiterGainReduction = -3.0f;
    EXPECT_FLOAT_EQ (kestruneamp::bass::limitMeter (meters), 0.5f);
}

TEST (GuardBlocks, railsWriteTheirValuesInTheirOwnFormats)
{
    Guards g;
    const auto text = [] (kestruneamp::GuardRail& rail, float v) {
        return kestruneamp::GuardRail::formatValue (rail.valueText, v);
    };
    EXPECT_EQ (text (g.view.limitBlock().rail, -0.1f), "-0.1");
    EXPECT_EQ (text (g.view.gateBlock().rail, -62.6f), "-63");

    auto& octave = *g.view.octaveBlock();
    EXPECT_EQ (text (octave.rail, 0.25f), "25%");
    EXPECT_EQ (octave.rail.typingScale, 100.0f);
    EXPECT_EQ (octave.rail.decimals, 0);

    auto& tone = *octave.sideRail;
    EXPECT_EQ (text (tone, 123.4f), "123 Hz");
    setPlain (g.processor, "octave_tone_hz", 123.4f);
    EXPECT_NEAR (tone.positionOf (tone.value()), std::log (123.4 / 50.0) / std::log (10.0), 1e-3);
}

TEST (GuardBlocks, typingIntoTheAmountRailTakesPercent)
{
    Guards g;
    auto& rail = g.view.octaveBlock()->rail;
    rail.setValueFromUser (40.0f / rail.typingScale);
    EXPECT_NEAR (g.processor.parameter ("octave")->getValue(), 0.4f, 1e-4);
}

TEST (GuardBlocks, idleDimmingTouchesADirectChildButNotANestedOne)
{
    Guards g;
    auto& octave = *g.view.octaveBlock();
    auto& scope = *octave.extraView;
    setPlain (g.processor, "octave_on", 1.0f);
    setPlain (g.processor, "octave", 0.0f);
    EXPECT_NEAR (scope.getAlpha(), 0.33f, 0.01f);

    setPlain (g.processor, "octave_on", 0.0f);
    EXPECT_NEAR (scope.getAlpha(), 0.33f, 0.01f);

    // A nested child: its parent already dims it while the block is off.
    kestruneamp::GuardBlock& block = octave;
    juce::Component holder, nested;
    block.addAndMakeVisible (holder);
    holder.addAndMakeVisible (nested);
    block.dimWhenIdle (nested, *g.processor.parameter ("octave"));
    EXPECT_FLOAT_EQ (nested.getAlpha(), 1.0f);
}

TEST (GuardBlocks, twoBeginsAndTwoEndsRecordOneUndoStep)
{
    Guards g;
    auto hook = kestruneamp::bass::editGestureHook (g.processor);
    const auto steps = g.processor.workspace().activeHistory().undoSteps.size();
    hook (true);
    hook (true);
    setPlain (g.processor, "octave", 0.7f);
    hook (false);
    EXPECT_EQ (g.processor.workspace().activeHistory().undoSteps.size(), steps);
    hook (false);
    EXPECT_EQ (g.processor.workspace().activeHistory().undoSteps.size(), steps + 1);
}

TEST (GuardLamp, showsOffWithoutAskingTheLevelOfASwitchedOffGate)
{
    Guards g;
    setPlain (g.processor, "gate_on", 0.0f);
    auto& lamp = g.view.gateBlock().lamp;
    g.meters().inputLevelDb = -20.0f;
    g.meters().gateGainDb = -40.0f;
    lamp.timerCallback();
    EXPECT_EQ (lamp.shownTextNow(), "OFF");
    EXPECT_EQ (lamp.shownLevelNow(), 0.0f);

    CountingLamp counting (*g.processor.parameter ("gate_on"), 1.0f);
    counting.lamp.timerCallback();
    EXPECT_EQ (counting.calls, 0);
}

TEST (GuardLamp, repaintsOnlyForAVisibleChangeOfLevel)
{
    Guards g;
    setPlain (g.processor, "limiter_on", 1.0f);
    CountingLamp a (*g.processor.parameter ("limiter_on"), 0.515f);
    a.lamp.timerCallback();
    EXPECT_FLOAT_EQ (a.lamp.shownLevelNow(), 0.515f);
    CountingLamp below (*g.processor.parameter ("limiter_on"), 0.015f);
    below.lamp.timerCallback();
    EXPECT_FLOAT_EQ (below.lamp.shownLevelNow(), 0.0f);
    CountingLamp above (*g.processor.parameter ("limiter_on"), 0.03f);
    above.lamp.timerCallback();
    EXPECT_FLOAT_EQ (above.lamp.shownLevelNow(), 0.03f);
}

TEST (GuardLamp, aClickOnTheValueTypesAndAClickOnTheEdgeOnlyClearsTheDot)
{
    Guards g;
    setPlain (g.processor, "limiter_on", 1.0f);
    setPlain (g.processor, "limiter_ceiling", -0.5f);
    auto& block = g.view.limitBlock();
    auto& lamp = block.lamp;
    ASSERT_FALSE (block.onMenu); // the faceplate gives LIMIT no block menu

    g.meters().limiterLamp = true;
    lamp.timerCallback();
    EXPECT_EQ (lamp.shownTextNow(), "-0.5");
    EXPECT_TRUE (lamp.shownLampNow());

    kestrune::testing::click (lamp, { 2.0f, 2.0f });
    EXPECT_FALSE (g.meters().limiterLamp.load());
    EXPECT_FALSE (block.rail.editor.isVisible());

    const auto centre = lamp.valueArea().getCentre().toFloat();
    kestrune::testing::click (lamp, centre);
    EXPECT_TRUE (block.rail.editor.isVisible());
    EXPECT_EQ (block.rail.decimals, 1);
}

// The border line breaks under each guard's centred title, as under every frame's own title: the
// line's pixel just left of the title has the plate's colour, not the border's.
TEST (GuardBlocks, theirTitlesStandClearOfTheBorderLine)
{
    Guards g;
    setPlain (g.processor, "gate_on", 1.0f);
    for (auto* guard : { &g.view.gateBlock(), &g.view.limitBlock(), g.view.octaveBlock() })
    {
        const auto image = kestrune::testing::paintComponent (*guard);
        const auto title = guard->titleBounds();
        const int x = title.getX() - 3, line = guard->barHeight / 2 + 1;
        const auto onLine = image.getPixelAt (x, line), inPlate = image.getPixelAt (x, line + 4);
        const auto farOnLine = image.getPixelAt (guard->getWidth() / 2, guard->getHeight() - 1);
        EXPECT_LT (std::abs (onLine.getBrightness() - inPlate.getBrightness()), 0.03f) << guard->getTitle();
        EXPECT_GT (std::abs (farOnLine.getBrightness() - inPlate.getBrightness()), 0.1f) << guard->getTitle() << ": the border itself";
    }
}
