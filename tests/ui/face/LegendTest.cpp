#include "face/Legend.h"

#include "chrome/AppFont.h"
#include "ComponentImage.h"
#include "WidgetHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace kt = kestrune::testing;
using kestruneamp::face::Legend;

namespace
{
float widthIn (float height, float kerning, const juce::String& text)
{
    return wendmark::appkit::textWidth (kestruneamp::appFont (height).withExtraKerningFactor (kerning), text);
}

// A parent that counts the wheel events passed up to it.
struct WheelCatcher : juce::Component
{
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    int wheels = 0;
};
} // namespace

TEST (Legend, measuresTheTwoTextsWithAGapOnlyBetweenTwoAndRoomForTheLamp)
{
    Legend legend (21.2265625f);
    legend.text = "Reverb";
    legend.valueText = "Hall";
    const auto first = widthIn (21.2265625f, 0.08f, "REVERB");
    const auto second = widthIn (21.2265625f, 0.03f, "HALL");
    auto layout = legend.measure();
    EXPECT_EQ (layout.first, "REVERB");
    EXPECT_FLOAT_EQ (layout.firstWidth, first);
    EXPECT_FLOAT_EQ (layout.secondWidth, second);
    EXPECT_FLOAT_EQ (layout.total, first + 14.0f + second);
    legend.lamp = true;
    EXPECT_FLOAT_EQ (legend.preferredWidth(), first + 14.0f + second + 16.0f);

    legend.text.clear();
    legend.lamp = false;
    layout = legend.measure();
    EXPECT_EQ (layout.gap, 0.0f);
    EXPECT_FLOAT_EQ (layout.total, second);

    legend.upperCase = false;
    legend.valueText = "v1.2";
    EXPECT_EQ (legend.measure().second, "v1.2");
}

TEST (Legend, aDragStartsAfterFourUnitsAndReportsUpwardMovementAndTheWheelCountsForty)
{
    WheelCatcher parent;
    Legend legend (20.0f);
    legend.setBounds (0, 0, 100, 30);
    parent.addAndMakeVisible (legend);
    std::vector<float> drags;
    int starts = 0, ends = 0, clicks = 0;
    legend.onDragStart = [&starts] { ++starts; };
    legend.onDragEnd = [&ends] { ++ends; };
    legend.onClick = [&clicks] { ++clicks; };

    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> press (50.0f, 15.0f);
    legend.mouseWheelMove (kt::eventFrom (legend, press, press, {}, false), [] {
        juce::MouseWheelDetails w {};
        w.deltaY = 0.5f;
        return w;
    }());
    EXPECT_EQ (parent.wheels, 1) << "without onDrag the wheel goes on to the parent";

    legend.onDrag = [&drags] (float d) { drags.push_back (d); };
    legend.mouseDown (kt::eventFrom (legend, press, press, held, false));
    legend.mouseDrag (kt::eventFrom (legend, press, press + juce::Point<float> (0.0f, -3.0f), held));
    EXPECT_EQ (starts, 0) << "inside the dead zone";
    legend.mouseDrag (kt::eventFrom (legend, press, press + juce::Point<float> (0.0f, -4.0f), held));
    EXPECT_EQ (starts, 1);
    legend.mouseDrag (kt::eventFrom (legend, press, press + juce::Point<float> (0.0f, -10.0f), held));
    legend.mouseDrag (kt::eventFrom (legend, press, press + juce::Point<float> (0.0f, -7.0f), held));
    legend.mouseUp (kt::eventFrom (legend, press, press + juce::Point<float> (0.0f, -7.0f)));
    EXPECT_EQ (drags, (std::vector<float> { 6.0f, -3.0f }));
    EXPECT_EQ (ends, 1);
    EXPECT_EQ (clicks, 0) << "a drag is no click";

    drags.clear();
    kt::wheelOn (legend, 0.5f);
    kt::wheelOn (legend, 0.5f, true);
    kt::wheelOn (legend, 0.0f);
    EXPECT_EQ (drags, (std::vector<float> { 20.0f, -20.0f }));
    EXPECT_EQ (starts, 3);
    EXPECT_EQ (parent.wheels, 2) << "a zero wheel passes on";

    legend.mouseDown (kt::eventFrom (legend, press, press, held, false));
    legend.mouseUp (kt::eventFrom (legend, press, press));
    EXPECT_EQ (clicks, 1);
}

TEST (Legend, aFlashLastsOneHundredTenMillisecondsFromTheLastFlash)
{
    kt::ManualClock clock;
    Legend legend (20.0f);
    const juce::Colour lilac (0xffc9b8f5u);
    legend.flash();
    clock.advanceMs (50.0);
    legend.flash();
    const auto flashed = lilac.interpolatedWith (juce::Colours::white, 0.85f);
    EXPECT_EQ (legend.mainColour (lilac, false, clock.nowMs() + 109.0), flashed);
    EXPECT_EQ (legend.mainColour (lilac, false, clock.nowMs() + 111.0), lilac);
}

TEST (Legend, hoverBrightensPlainLetteringAndDarkensEdgedLettering)
{
    Legend legend (20.0f);
    const auto now = 0.0;
    EXPECT_EQ (legend.mainColour (juce::Colour (0x80b8c900u), true, now), juce::Colour (0x80cfdb55u)) << "0xb8 → 207, 0xc9 → 219, 0 → 85";
    legend.edgeBelow = juce::Colour (0xff000000u);
    EXPECT_EQ (legend.mainColour (juce::Colour (0xffc9b8f5u), true, now), juce::Colour (0xff7d7399u)) << "0.625 of each, truncated";
}

TEST (Legend, aSqueezedCaptionTwiceItsWidthIsDrawnAtHalfWidthAboutItsMiddle)
{
    Legend legend (20.0f);
    legend.valueText = "MMMMMMMM";
    legend.valueColour = juce::Colours::white;
    const auto total = legend.preferredWidth();
    legend.setSize (juce::roundToInt (total / 2.0f), 30);

    // The span of inked columns when the caption paints unclipped at x 200 of a wide image.
    const auto inkedSpan = [&] (bool squeeze) {
        legend.squeeze = squeeze;
        auto image = kt::blankImage (juce::roundToInt (total) + 400, 30);
        {
            juce::Graphics g (image);
            g.setOrigin (200, 0);
            legend.paint (g);
        }
        juce::Range<int> span;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                {
                    span = span.isEmpty() ? juce::Range<int> (x, x + 1) : span.getUnionWith (x);
                    break;
                }
        return span - 200;
    };
    const auto w = legend.getWidth();
    const auto squeezed = inkedSpan (true);
    EXPECT_GE (squeezed.getStart(), -1);
    EXPECT_LE (squeezed.getStart(), 4) << "from the left edge";
    EXPECT_LE (squeezed.getEnd(), w + 1);
    EXPECT_GE (squeezed.getEnd(), w - 4) << "to the right edge";
    const auto plain = inkedSpan (false);
    EXPECT_LT (plain.getStart(), -w / 3) << "unsqueezed it overflows both sides";
    EXPECT_GT (plain.getEnd(), w + w / 3);
}
