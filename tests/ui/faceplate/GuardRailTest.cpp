#include "faceplate/GuardRail.h"

#include "ComponentImage.h"
#include "GestureRecorder.h"
#include "GoldenImage.h"
#include "MessageLoop.h"
#include "WidgetEvents.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kestruneamp;
using kestrune::testing::GestureRecorder;
using kestrune::testing::ParameterHost;

namespace
{
const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

juce::MouseEvent at (juce::Component& target, juce::Point<float> position, juce::Point<float> down,
                     juce::ModifierKeys mods = leftButton, int clicks = 1)
{
    return kestrune::testing::pressEvent (target, position, down, mods, clicks);
}

// A press at `from`, drags through each point, and the release at the last one.
void gesture (juce::Component& target, juce::Point<float> from, std::initializer_list<juce::Point<float>> path,
              juce::ModifierKeys mods = leftButton)
{
    target.mouseDown (at (target, from, from, mods));
    auto last = from;
    for (const auto& p : path)
    {
        target.mouseDrag (at (target, p, from, mods));
        last = p;
    }
    target.mouseUp (at (target, last, from, {}));
}

// A plain rail 30 × 200 on a gate threshold -80..0 dB with its switch: the value track runs from
// y 13 to y 187.
struct RailFixture
{
    ParameterHost host;
    juce::AudioParameterFloat& threshold = host.addValue ("gate_threshold", -80.0f, 0.0f, -40.0f);
    juce::AudioParameterBool& on = host.addSwitch ("gate_on", true);
    GestureRecorder recorder { host };
    std::unique_ptr<GuardRail> rail;
    int menus = 0;

    explicit RailFixture (bool offAtBottom = false)
    {
        rail = std::make_unique<GuardRail> (threshold, &on, -80.0f, 0.0f, offAtBottom);
        rail->setSize (30, 200);
        rail->onMenu = [this] (juce::Point<int>) { ++menus; };
    }
};
} // namespace

TEST (GuardRail, aPressMovedThreePixelsIsAClickThatActsAfterThreeHundredMilliseconds)
{
    for (const auto decimals : { 1, -1 })
    {
        RailFixture f;
        f.rail->decimals = decimals;
        const juce::Point<float> grip { 15.0f, f.rail->gripCentre() };
        gesture (*f.rail, grip, { grip.translated (0.0f, 3.0f) });
        EXPECT_TRUE (f.recorder.events.empty());
        EXPECT_FALSE (f.rail->editor.isVisible());
        EXPECT_EQ (f.menus, 0) << "nothing before 300 ms";

        ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return f.rail->editor.isVisible() || f.menus > 0; }, 30000));
        // With typed entry on, the click on the value opens it; without, it asks for the menu.
        EXPECT_EQ (f.rail->editor.isVisible(), decimals >= 0);
        EXPECT_EQ (f.menus, decimals >= 0 ? 0 : 1);
    }
}

TEST (GuardRail, aRailDestroyedBeforeItsClickActsDoesNothing)
{
    auto menus = 0;
    {
        RailFixture f;
        f.rail->onMenu = [&] (juce::Point<int>) { ++menus; };
        gesture (*f.rail, { 15.0f, 30.0f }, {});
    }
    kestrune::testing::pumpMessages (400);
    EXPECT_EQ (menus, 0);
}

TEST (GuardRail, aPressMovedFourPixelsDragsAsOneGestureAndNeverClicks)
{
    RailFixture f;
    const juce::Point<float> grip { 15.0f, f.rail->gripCentre() };
    gesture (*f.rail, grip, { grip.translated (0.0f, -4.0f), { 15.0f, 13.0f } });
    ASSERT_FALSE (f.recorder.events.empty());
    EXPECT_EQ (f.recorder.events.front(), "begin gate_threshold");
    EXPECT_EQ (f.recorder.events.back(), "end gate_on");
    EXPECT_FLOAT_EQ (f.threshold.get(), 0.0f) << "the top of the track is the maximum";
    EXPECT_EQ (f.rail->clickSerial, 0);
}

TEST (GuardRail, aDoubleClickResetsAndSwitchesOnWhileItsFirstClickDoesNothing)
{
    RailFixture f;
    f.threshold.setValueNotifyingHost (f.threshold.convertTo0to1 (-10.0f));
    f.on.setValueNotifyingHost (0.0f);
    const juce::Point<float> p { 15.0f, 30.0f };
    f.rail->mouseDown (at (*f.rail, p, p));
    f.rail->mouseUp (at (*f.rail, p, p, {}));
    f.rail->mouseDown (at (*f.rail, p, p, leftButton, 2));
    f.rail->mouseDoubleClick (at (*f.rail, p, p, leftButton, 2));
    f.rail->mouseUp (at (*f.rail, p, p, {}, 2));
    EXPECT_FLOAT_EQ (f.threshold.get(), -40.0f);
    EXPECT_TRUE (f.on.get());
    kestrune::testing::pumpMessages (400);
    EXPECT_EQ (f.menus, 0);
}

TEST (GuardRail, offAtTheBottomSwitchesOffAndBackUpSwitchesOn)
{
    RailFixture f (true);
    const juce::Point<float> grip { 15.0f, f.rail->gripCentre() };
    f.rail->mouseDown (at (*f.rail, grip, grip));
    f.rail->mouseDrag (at (*f.rail, { 15.0f, 195.0f }, grip));
    EXPECT_FALSE (f.on.get());
    EXPECT_TRUE (f.rail->showsOff());
    EXPECT_FLOAT_EQ (f.rail->gripCentre(), 187.0f);
    EXPECT_FLOAT_EQ (f.threshold.get(), -40.0f) << "the value stays while the switch is off";
    f.rail->mouseDrag (at (*f.rail, { 15.0f, 100.0f }, grip));
    f.rail->mouseUp (at (*f.rail, { 15.0f, 100.0f }, grip, {}));
    EXPECT_TRUE (f.on.get());
    EXPECT_NEAR (f.threshold.get(), -40.0f, 0.5f);
}

TEST (GuardRail, aFaderKeepsItsGrabOffsetWhileAPlainGripJumpsToThePointer)
{
    for (const auto fader : { true, false })
    {
        RailFixture f;
        f.rail->faderStyle = fader;
        const auto centre = f.rail->gripCentre();
        const juce::Point<float> press { 15.0f, centre - 5.0f };
        f.rail->mouseDown (at (*f.rail, press, press));
        f.rail->mouseDrag (at (*f.rail, press.translated (0.0f, 20.0f), press));
        EXPECT_NEAR (f.rail->gripCentre(), fader ? centre + 20.0f : centre + 15.0f, 0.05f) << fader;
        f.rail->mouseUp (at (*f.rail, press.translated (0.0f, 20.0f), press, {}));
    }
}

TEST (GuardRail, aLogarithmicRailKeepsEqualRatiosPerPixelAndStopsAtItsEnds)
{
    ParameterHost host;
    auto& tone = host.addValue ("octave_tone", 20.0f, 20000.0f, 1000.0f);
    GuardRail rail (tone, nullptr, 100.0f, 10000.0f, false);
    rail.logarithmic = true;
    rail.setSize (30, 200);
    const auto track = rail.valueTrack();
    const auto a = rail.valueAtY (track.getBottom() - 20.0f);
    const auto b = rail.valueAtY (track.getBottom() - 40.0f);
    const auto c = rail.valueAtY (track.getBottom() - 60.0f);
    EXPECT_NEAR (b / a, c / b, 1.0e-4f);
    EXPECT_FLOAT_EQ (rail.valueAtY (track.getY() - 30.0f), 10000.0f);
    EXPECT_FLOAT_EQ (rail.valueAtY (track.getBottom() + 30.0f), 100.0f);
}

TEST (GuardRail, aPopupClickAsksForTheMenuAtOnceAndLeavesNoGestureOpen)
{
    RailFixture f;
    const juce::Point<float> p { 15.0f, 100.0f };
    gesture (*f.rail, p, { { 15.0f, 150.0f } }, rightButton);
    EXPECT_EQ (f.menus, 1);
    EXPECT_TRUE (f.recorder.events.empty());
    EXPECT_EQ (f.rail->clickSerial, 0);
}

TEST (GuardRail, typingIntoAnAmountRailDividesByItsScale)
{
    ParameterHost host;
    auto& blend = host.addValue ("amp_blend", 0.0f, 1.0f, 0.25f);
    juce::Component parent;
    GuardRail rail (blend, nullptr, 0.0f, 1.0f, false);
    parent.addAndMakeVisible (rail);
    rail.faderStyle = rail.valueStrip = true;
    rail.decimals = 0;
    rail.typingScale = 100.0f;
    rail.setSize (46, 160);
    rail.deferredClick (rail.clickSerial, true, {});
    ASSERT_TRUE (rail.editor.isVisible());
    EXPECT_EQ (rail.editor.getText(), "25");
    rail.editor.setText ("50", false);
    rail.editor.commit();
    EXPECT_FLOAT_EQ (blend.get(), 0.5f);
}

TEST (GuardRail, valuesAreWrittenSignedWithOneDecimalOrWhole)
{
    const struct
    {
        float value;
        const char* text;
    } cases[] = { { 3.0f, "+3" }, { -12.0f, "-12" }, { 0.04f, "0" }, { 2.46f, "+2.5" }, { -2.46f, "-2.5" } };
    for (const auto& c : cases)
        EXPECT_EQ (GuardRail::formatValue ({}, c.value), c.text) << c.value;
}

TEST (GuardRail, plainAndFaderRailsMatchTheirGoldenImage)
{
    ParameterHost host;
    auto& threshold = host.addValue ("gate_threshold", -80.0f, 0.0f, -30.0f);
    auto& on = host.addSwitch ("gate_on", false);
    auto& blend = host.addValue ("amp_blend", 0.0f, 1.0f, 0.35f);
    juce::Component panel;
    panel.setSize (150, 160);
    GuardRail plain (threshold, &on, -80.0f, 0.0f, false), off (threshold, &on, -80.0f, 0.0f, true),
        amount (blend, nullptr, 0.0f, 1.0f, false);
    amount.faderStyle = amount.valueStrip = true;
    amount.caption = "BLEND";
    amount.decimals = 0;
    amount.valueText = [] (float v) { return juce::String (juce::roundToInt (v * 100.0f)) + "%"; };
    int x = 0;
    for (auto* rail : { &plain, &off, &amount })
    {
        panel.addAndMakeVisible (rail);
        rail->setBounds (x, 0, rail == &amount ? 46 : 30, 160);
        x += rail->getWidth() + 10;
    }
    const auto image = kestrune::testing::paintComponent (panel);
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (image, juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("guard-rails.png")));
}
