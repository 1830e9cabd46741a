#include "kit/MeterRail.h"

#include "ComponentImage.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::blankImage;

namespace
{
// The meter scale of the volume columns: 0 dB at the top of the rectangle, -80 dB at its bottom.
float scaleY (juce::Rectangle<float> m, float db)
{
    return m.getBottom() - (std::min (db, 0.0f) + 80.0f) / 80.0f * m.getHeight();
}
} // namespace

TEST (MeterRail, aHotColumnShowsItsGradientStopsAtTheirLevels)
{
    const juce::Rectangle<float> m { 0.0f, 0.0f, 10.0f, 400.0f };
    auto image = blankImage (10, 400);
    {
        juce::Graphics g (image);
        meterrail::drawColumn (g, true, m, 0.0f);
    }
    const struct
    {
        float db;
        juce::uint32 colour;
        juce::uint8 alpha;
    } stops[] = { { -48.0f, 0xff9778ffu, 0x99 }, { -24.0f, 0xff5fc97au, 0xc7 }, { -1.0f, 0xffff4646u, 0xff } };
    for (const auto& s : stops)
    {
        // Pixels hold premultiplied colour: compare the unpremultiplied one.
        const auto pixel = image.getPixelAt (5, juce::roundToInt (scaleY (m, s.db)));
        const auto expected = juce::Colour (s.colour);
        EXPECT_NEAR (pixel.getAlpha(), s.alpha, 3) << s.db;
        EXPECT_NEAR (pixel.getRed(), expected.getRed(), 8) << s.db;
        EXPECT_NEAR (pixel.getGreen(), expected.getGreen(), 8) << s.db;
        EXPECT_NEAR (pixel.getBlue(), expected.getBlue(), 8) << s.db;
    }
}

TEST (MeterRail, aColumnShowsOnlyBelowItsTop)
{
    const juce::Rectangle<float> m { 0.0f, 0.0f, 10.0f, 100.0f };
    auto image = blankImage (10, 100);
    {
        juce::Graphics g (image);
        meterrail::drawColumn (g, false, m, 50.0f);
        meterrail::drawColumn (g, true, m, 99.5f); // within a pixel of the bottom: nothing
    }
    EXPECT_EQ (image.getPixelAt (5, 45).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (5, 55).getAlpha(), 0);
}

TEST (MeterRail, theGripEditorCommitsTheNumberBeforeAColonOrNothing)
{
    const struct
    {
        const char* typed;
        bool commits;
        float value;
    } cases[] = { { "+3.5 dB", true, 3.5f }, { "4:5", true, 4.0f }, { "x:5", false, 0.0f }, { "-12", true, -12.0f }, { "loud", false, 0.0f }, { "1-2", true, 1.0f } };
    for (const auto& c : cases)
    {
        juce::Component parent;
        meterrail::GripEditor editor;
        auto commits = 0;
        auto value = 0.0f;
        editor.open (
            parent, { 0, 0, 40, 22 }, 0.0f, juce::Colours::orange, [&] (float v) { ++commits, value = v; }, 0, 12.0f);
        ASSERT_EQ (editor.getText(), "0");
        editor.setText (c.typed, false);
        editor.commit();
        EXPECT_FALSE (editor.isVisible()) << c.typed;
        EXPECT_EQ (commits, c.commits ? 1 : 0) << c.typed;
        if (c.commits)
        {
            EXPECT_FLOAT_EQ (value, c.value) << c.typed;
        }
        parent.removeAllChildren();
    }
}
