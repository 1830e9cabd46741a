#include "face/LearnGlass.h"

#include "processor/Editions.h"

#include "ComponentImage.h"
#include "SyntheticInput.h"
#include "WidgetHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace kt = kestrune::testing;
using kestruneamp::face::LearnGlass;

namespace
{
// The gate's two parameters on a bare processor, both learners and a glass over them.
struct Learning
{
    Learning()
    {
        glass.setBounds (0, 0, 400, 120);
        glass.onShown = [this] (bool s) { shownCalls.push_back (s); };
    }

    // A whole gate take with the level at `peak` on every tick.
    void gateTake (float peak)
    {
        gate.start();
        for (int tick = 0; tick < 90 && gate.isActive(); ++tick)
        {
            level = peak;
            gate.tick();
        }
    }

    kt::GateParameters parameters;
    std::atomic<float> level { -90.0f };
    kestruneamp::HumAnalysis hum;
    kestruneamp::GateLearner gate { parameters.state, level };
    kestruneamp::HumLearner humLearner { kestruneamp::editions::cindralBass(), hum, level };
    LearnGlass glass { gate, humLearner };
    std::vector<bool> shownCalls;
};
} // namespace

TEST (LearnGlass, showsEachTakesResultInItsColourForThreeHundredTicks)
{
    const struct
    {
        float peak;
        const char* text;
        bool success;
    } cases[] { { -30.0f, "-24 dB", true }, { -5.0f, "-10 dB", true }, { -80.0f, "NOTHING HEARD", false } };
    for (const auto& c : cases)
    {
        Learning l;
        l.gateTake (c.peak);
        EXPECT_EQ (l.glass.resultText, c.text) << c.peak;
        EXPECT_EQ (l.glass.success, c.success) << c.peak;
        EXPECT_EQ (l.glass.holdTicks, 300);
        for (int i = 0; i < 299; ++i)
            l.glass.timerCallback();
        EXPECT_TRUE (l.glass.shown);
        l.glass.timerCallback();
        EXPECT_FALSE (l.glass.shown);
        EXPECT_FALSE (l.glass.isTimerRunning());
        EXPECT_EQ (l.shownCalls, (std::vector<bool> { true, false }));
    }
}

TEST (LearnGlass, aClickCancelsARunningTakeAndASecondClickHidesTheResult)
{
    Learning l;
    EXPECT_FALSE (l.glass.hitTest (10, 10)) << "hidden, it lets clicks through";
    l.gate.start();
    EXPECT_TRUE (l.glass.shown);
    EXPECT_TRUE (l.glass.hitTest (10, 10));
    EXPECT_EQ (l.glass.title(), juce::String (juce::CharPointer_UTF8 ("LEARN \xe2\x80\x94 STAY QUIET")));
    kt::click (l.glass, { 10.0f, 10.0f });
    EXPECT_EQ (l.glass.resultText, "CANCELLED");
    EXPECT_FALSE (l.gate.isActive());
    EXPECT_EQ (l.glass.title(), "LEARN");
    kt::click (l.glass, { 10.0f, 10.0f });
    EXPECT_FALSE (l.glass.shown);

    l.humLearner.start();
    EXPECT_TRUE (l.glass.humMode);
    EXPECT_EQ (l.glass.title(), juce::String (juce::CharPointer_UTF8 ("HUM LEARN \xe2\x80\x94 STAY QUIET")));
    kt::click (l.glass, { 10.0f, 10.0f });
    EXPECT_EQ (l.glass.resultText, "CANCELLED");
    EXPECT_FALSE (l.glass.success);
    EXPECT_EQ (l.shownCalls, (std::vector<bool> { true, false, true }));
}

TEST (LearnGlass, aGlassThirtyUnitsHighKeepsItsTitleAndLaysTheCurveOnOneLine)
{
    Learning l;
    l.glass.setSize (200, 30);
    l.gate.start();
    for (int i = 0; i < 20; ++i)
    {
        l.level = i % 2 == 0 ? -20.0f : -70.0f;
        l.gate.tick();
    }
    const auto image = kt::paintComponent (l.glass);
    // Title 28.655859 high, gap 1.344141, plot area of no height: the curve is a line along y = 30.
    int inkedRowsBelowTitle = 0;
    for (int y = 0; y < 30; ++y)
        if (image.getPixelAt (150, y).getAlpha() > 0)
            ++inkedRowsBelowTitle;
    EXPECT_LE (inkedRowsBelowTitle, 3) << "only the stroke of a flat curve";
    EXPECT_GT (image.getPixelAt (10, 29).getAlpha(), 0);
}

TEST (LearnGlass, destroyingTheGlassEmptiesTheLearnersCallbacks)
{
    Learning l;
    {
        LearnGlass second (l.gate, l.humLearner);
        EXPECT_TRUE (static_cast<bool> (l.gate.onTake));
    }
    EXPECT_FALSE (static_cast<bool> (l.gate.onStart));
    EXPECT_FALSE (static_cast<bool> (l.gate.onTake));
    EXPECT_FALSE (static_cast<bool> (l.humLearner.onStart));
    EXPECT_FALSE (static_cast<bool> (l.humLearner.onTake));
}
