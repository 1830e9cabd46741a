#include "faceplate/Knob.h"

#include "ComponentImage.h"
#include "GoldenImage.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

namespace
{
const juce::Colour violet { 0xff9778ffu };

// The strongest alpha around the point at distance rho from the centre, in the direction of the
// angle in degrees clockwise from twelve o'clock.
int alphaAt (const juce::Image& image, juce::Point<float> centre, float rho, float degrees)
{
    const auto radians = juce::degreesToRadians (degrees);
    const auto x = juce::roundToInt (centre.x + rho * std::sin (radians) - 0.5f);
    const auto y = juce::roundToInt (centre.y - rho * std::cos (radians) - 0.5f);
    int strongest = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            strongest = std::max (strongest, static_cast<int> (image.getPixelAt (x + dx, y + dy).getAlpha()));
    return strongest;
}
} // namespace

TEST (Knob, snapsDragsToItsStepsOnlyWhenAsked)
{
    const struct
    {
        int steps;
        bool snap;
        double attempted, expected;
    } cases[] = { { 5, true, 0.6, 0.5 }, { 5, true, 0.63, 0.75 }, { 5, true, 0.125, 0.25 }, { 5, true, 1.2, 1.0 }, { 5, false, 0.63, 0.63 }, { 1, true, 0.63, 0.63 } };
    for (const auto& c : cases)
    {
        Knob knob ("MIX", violet, c.steps);
        knob.setRange (0.0, 1.0);
        knob.snapToSteps = c.snap;
        EXPECT_DOUBLE_EQ (knob.snapValue (c.attempted, juce::Slider::absoluteDrag), c.expected)
            << c.steps << " steps, snap " << c.snap << ", " << c.attempted;
    }
}

TEST (Knob, typedEntryKeepsOnlyTheNumberIgnoresTextWithoutDigitsAndDoesNotSnap)
{
    const struct
    {
        const char* typed;
        double expected;
    } cases[] = { { "-3.5 dB", -3.5 }, { "1e3", 13.0 }, { "+12 %", 12.0 }, { "loud", 7.0 }, { "250", 100.0 }, { "6.1", 6.1 } };
    for (const auto& c : cases)
    {
        // Eleven steps over the range would put 6.1 on 0.
        Knob knob ("GAIN", violet, 11);
        knob.setRange (-100.0, 100.0);
        knob.setValue (7.0);
        knob.snapToSteps = true;
        knob.valueField.setText (c.typed, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (knob.getValue(), c.expected) << c.typed;
        EXPECT_TRUE (knob.valueField.getText().isEmpty()) << "the field always shows the knob's value";
    }
}

TEST (Knob, theDialSitsInTheRoomBelowTheName)
{
    Knob knob ("TONE", violet, 0);
    knob.setBounds (0, 0, 60, 40);
    EXPECT_EQ (knob.dial().centre, juce::Point<float> (30.0f, 25.0f));
    EXPECT_FLOAT_EQ (knob.dial().size, 29.0f);
}

TEST (Knob, elevenStepsTickEvery27DegreesAndTheValueLightsTheTicksAndTheArcUpToIt)
{
    // A dial 100 across, centred at (50, 61): ticks at radius 42 + 4.5 .. 42 + 9.5, the track and
    // the value arc at 42, the pointer from 18.15 to 31 on the cap (radius 33).
    const struct
    {
        double value;
        int litTicks;
    } cases[] = { { 0.0, 1 }, { 0.5, 6 }, { 1.0, 11 } };
    for (const auto& c : cases)
    {
        Knob knob ("DECAY", violet, 11);
        knob.setRange (0.0, 1.0);
        knob.setValue (c.value);
        knob.setBounds (0, 0, 100, 111);
        ASSERT_EQ (knob.dial().centre, juce::Point<float> (50.0f, 61.0f));
        const auto image = kestrune::testing::paintComponent (knob);
        const auto centre = knob.dial().centre;

        for (int i = 0; i < 11; ++i)
        {
            const auto lit = i < c.litTicks;
            // Lit ticks are the accent at alpha 0xbf, unlit ones the accent at alpha 0x3d.
            EXPECT_EQ (alphaAt (image, centre, 49.0f, 225.0f + 27.0f * static_cast<float> (i)) > 150, lit) << c.value << ", tick " << i;
            EXPECT_LT (alphaAt (image, centre, 49.0f, 225.0f + 27.0f * static_cast<float> (i) + 13.5f), 40) << "between ticks";
        }

        // The arc: lit up to the value, the dim track beyond it.
        const auto valueDegrees = 225.0f + 270.0f * static_cast<float> (c.value);
        if (c.value > 0.1)
        {
            EXPECT_EQ (alphaAt (image, centre, 42.0f, valueDegrees - 20.0f), 255) << c.value;
        }
        if (c.value < 0.9)
        {
            EXPECT_LT (alphaAt (image, centre, 42.0f, valueDegrees + 20.0f), 80) << c.value;
        }

        // The pointer on the cap points at the value.
        const auto pointer = image.getPixelAt (juce::roundToInt (centre.x + 25.0f * std::sin (juce::degreesToRadians (valueDegrees)) - 0.5f),
                                               juce::roundToInt (centre.y - 25.0f * std::cos (juce::degreesToRadians (valueDegrees)) - 0.5f));
        EXPECT_GT (pointer.getBlue(), 200) << c.value << ": the accent brightened";
        const auto opposite = image.getPixelAt (juce::roundToInt (centre.x - 25.0f * std::sin (juce::degreesToRadians (valueDegrees)) - 0.5f),
                                                juce::roundToInt (centre.y + 25.0f * std::cos (juce::degreesToRadians (valueDegrees)) - 0.5f));
        EXPECT_LT (opposite.getBlue(), 60) << c.value << ": the dark cap";
    }
}

TEST (Knob, aFaderKnobDragsTheWholeRangeOverItsTravel)
{
    const struct
    {
        bool valueRow;
        juce::Rectangle<float> area;
        int travel;
    } cases[] = { { false, { 0, 15, 30, 81 }, 69 }, { true, { 0, 15, 30, 65 }, 53 } };
    for (const auto& c : cases)
    {
        Knob knob ("LEVEL", violet, 0);
        knob.fader = true;
        knob.showValueRow = c.valueRow;
        knob.setSliderStyle (juce::Slider::LinearVertical);
        knob.setBounds (0, 0, 30, 100);
        EXPECT_EQ (knob.faderArea(), c.area) << c.valueRow;
        EXPECT_EQ (knob.faderArea().getHeight() - 12.0f, static_cast<float> (c.travel));
        EXPECT_EQ (knob.getMouseDragSensitivity(), c.travel);
    }
}

TEST (Knob, knobsMatchTheirGoldenImage)
{
    juce::Component strip;
    strip.setBounds (0, 0, 220, 100);
    Knob stepped ("DECAY", violet, 11), heat ("GAIN", juce::Colour (0xffff8a3du), 0), lowest ("MIX", violet, 5),
        row ("PRE", violet, 0), fader ("LEVEL", violet, 0);
    stepped.setRange (0.0, 1.0);
    stepped.setValue (0.4);
    heat.setRange (0.0, 10.0);
    heat.setValue (7.5);
    heat.heatArc = true;
    lowest.setRange (0.0, 1.0);
    lowest.setValue (0.0);
    row.setRange (0.0, 100.0);
    row.setValue (35.0);
    row.textForValue = [] (double v) { return juce::String (juce::roundToInt (v)) + " ms"; };
    row.showValueRow = true;
    row.capShowsValue = false;
    row.valueField.setVisible (true);
    fader.fader = true;
    fader.setSliderStyle (juce::Slider::LinearVertical);
    fader.setRange (0.0, 1.0);
    fader.setValue (0.6);

    int x = 0;
    for (auto* knob : { &stepped, &heat, &lowest, &row })
    {
        strip.addAndMakeVisible (knob);
        knob->setBounds (x, 0, 46, 60);
        x += 46;
    }
    strip.addAndMakeVisible (fader);
    fader.setBounds (184, 0, 30, 100);

    auto image = kestrune::testing::blankImage (220, 100);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff111119u));
        strip.paintEntireComponent (g, true);
    }
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (image, juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("knobs.png")));
}
