#include "face/ArtKnob.h"
#include "face/KnobRing.h"

#include "ComponentImage.h"
#include "GoldenImage.h"
#include "SyntheticInput.h"
#include "WidgetHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kt = kestrune::testing;
using kestruneamp::face::ArtKnob;
using kestruneamp::face::KnobRing;

namespace
{
// A knob that writes down its gestures: "start", "change 0.50", "end".
struct RecordedKnob
{
    RecordedKnob()
    {
        knob.setBounds (0, 0, 60, 60);
        knob.onDragStart = [this] { log.push_back ("start"); };
        knob.onDragEnd = [this] { log.push_back ("end"); };
        knob.onChange = [this] (float v) { log.push_back ("change " + juce::String (v, 2).toStdString()); };
    }

    ArtKnob knob { nullptr, 0.3f, 0.9f, 0.16f };
    std::vector<std::string> log;
};

// A knob and its ring in a counting window.
struct RingedKnob
{
    RingedKnob()
    {
        knob.setBounds (70, 70, 60, 60);
        window.hold (knob);
        window.hold (ring);
    }

    kt::CountingWindow window { 200, 200 };
    ArtKnob knob { nullptr, 0.3f, 0.9f, 0.16f };
    KnobRing ring { knob, juce::Colour (0xff8b6cffu), { 100.0f, 100.0f }, 34.0f, 3.0f };
};

void dragKnob (ArtKnob& knob, float pixelsUp, juce::ModifierKeys mods = {})
{
    const juce::Point<float> from (30.0f, 200.0f), to (30.0f, 200.0f - pixelsUp);
    const auto held = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
    knob.mouseDown (kt::eventFrom (knob, from, from, held, false));
    knob.mouseDrag (kt::eventFrom (knob, from, to, held));
    knob.mouseUp (kt::eventFrom (knob, from, to, mods));
}
} // namespace

TEST (ArtKnob, twoHundredEightyScreenPixelsTurnItFromZeroToOneAndShiftGivesAFifth)
{
    const struct
    {
        float pixels;
        bool shift;
        float value;
    } cases[] { { 280.0f, false, 1.0f }, { 140.0f, false, 0.5f }, { 280.0f, true, 0.2f }, { 400.0f, false, 1.0f }, { -50.0f, false, 0.0f } };
    for (const auto& c : cases)
    {
        RecordedKnob k;
        k.knob.value = k.knob.travel = 0.0f;
        dragKnob (k.knob, c.pixels, c.shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys());
        EXPECT_FLOAT_EQ (k.knob.value, c.value) << c.pixels << (c.shift ? " with shift" : "");
        EXPECT_EQ (k.log.front(), "start");
        EXPECT_EQ (k.log.back(), "end");
        EXPECT_EQ (k.log.size(), c.value > 0.0f ? 3u : 2u) << "a drag that moves nothing reports no change";
    }
}

TEST (ArtKnob, theWheelMovesTheTravelByATwelfthAndIsAGestureEvenWhenNothingMoves)
{
    RecordedKnob k;
    kt::wheelOn (k.knob, 1.0f);
    EXPECT_FLOAT_EQ (k.knob.travel, 0.62f);
    kt::wheelOn (k.knob, 1.0f, true);
    EXPECT_FLOAT_EQ (k.knob.travel, 0.5f);
    EXPECT_EQ (k.log, (std::vector<std::string> { "start", "change 0.62", "end", "start", "change 0.50", "end" }));

    k.knob.value = k.knob.travel = 1.0f;
    k.log.clear();
    kt::wheelOn (k.knob, 1.0f);
    EXPECT_EQ (k.log, (std::vector<std::string> { "start", "end" })) << "at 1 only the brackets";

    // The wheel counts from the travel, not from the snapped value.
    k.knob.snap = [] (float t) { return std::round (t * 4.0f) / 4.0f; };
    k.knob.value = k.knob.travel = 0.45f;
    kt::wheelOn (k.knob, 0.5f);
    EXPECT_FLOAT_EQ (k.knob.travel, 0.51f);
    EXPECT_FLOAT_EQ (k.knob.value, 0.5f);
}

TEST (ArtKnob, aDoubleClickRestoresTheDefaultAsOneGesture)
{
    RecordedKnob k;
    k.knob.defaultValue = 0.5f;
    k.knob.mouseDoubleClick (kt::mouseEventAt (k.knob, { 30.0f, 30.0f }));
    EXPECT_EQ (k.log, (std::vector<std::string> { "start", "end" })) << "already at its default";

    k.log.clear();
    k.knob.value = k.knob.travel = 0.9f;
    k.knob.mouseDoubleClick (kt::mouseEventAt (k.knob, { 30.0f, 30.0f }));
    EXPECT_EQ (k.log, (std::vector<std::string> { "start", "change 0.50", "end" }));
}

TEST (ArtKnob, aPopupClickGoesToThePopupAlone)
{
    RecordedKnob k;
    int popups = 0;
    k.knob.onPopup = [&popups] { ++popups; };
    kt::rightClick (k.knob, { 30.0f, 30.0f });
    EXPECT_EQ (popups, 1);
    EXPECT_TRUE (k.log.empty());
    EXPECT_FALSE (k.knob.dragging);
}

TEST (KnobRing, staysLitOneSecondAfterThePointerLeavesAndThenFades)
{
    kt::ManualClock clock;
    RingedKnob r;
    auto& [window, knob, ring] = r;
    EXPECT_EQ (ring.getBounds(), juce::Rectangle<int> (55, 55, 90, 90));

    window.hoverOver (knob);
    ASSERT_TRUE (knob.isMouseOverOrDragging());
    for (int i = 0; i < 90; ++i, clock.advanceMs (1000.0 / 30.0))
        ring.timerCallback();
    EXPECT_EQ (ring.glow, 1.0f);

    window.moveMouseAway();
    for (int i = 0; i < 29; ++i, clock.advanceMs (1000.0 / 30.0))
        ring.timerCallback();
    EXPECT_EQ (ring.glowTarget, 1.0f) << "within the second after leaving";
    clock.advanceMs (40.0);
    ring.timerCallback();
    EXPECT_EQ (ring.glowTarget, 0.0f);
    const auto before = ring.glow;
    ring.timerCallback();
    EXPECT_LT (ring.glow, before) << "the spring fades it";
    for (int i = 0; i < 150; ++i)
        ring.timerCallback();
    EXPECT_EQ (ring.glow, 0.0f);
}

TEST (KnobRing, anIdleTickRepaintsNothingAndAMovedKnobRepaintsOnce)
{
    kt::ManualClock clock;
    RingedKnob r;
    auto& [window, knob, ring] = r;
    ring.timerCallback();
    window.repaints = 0;
    ring.timerCallback();
    ring.timerCallback();
    EXPECT_EQ (window.repaints, 0);
    knob.value = 0.8f;
    ring.timerCallback();
    EXPECT_EQ (window.repaints, 1);
    EXPECT_EQ (ring.shownValue, 0.8f);
}
