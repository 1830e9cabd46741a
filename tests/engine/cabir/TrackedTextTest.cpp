// Letter-spaced text, judged on measured widths and on the ink of images drawn with the software
// renderer, in the embedded B612 face so that no case depends on the machine's fonts.
//
// The golden image: run with KESTRUNE_WRITE_GOLDEN=1 to rewrite fixtures/tracked-text-b612.png
// from the current drawing instead of comparing with it.
#include "cabir/Look.h"
#include "cabir/TrackedText.h"

#include "QuorData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
juce::Font b612 (float height)
{
    const auto face = juce::Typeface::createSystemTypefaceFor (QuorData::B612RegularLatin_ttf, static_cast<size_t> (QuorData::B612RegularLatin_ttfSize));
    return juce::Font (face).withHeight (height);
}

juce::Image blankImage (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

const auto wide = juce::Rectangle<float> (0.0f, 0.0f, 400.0f, 64.0f);

juce::Image drawnText (const juce::String& text, juce::Rectangle<float> area, const juce::Font& font, float tracking,
                       juce::Justification justification)
{
    auto image = blankImage (400, 64);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    cabir::drawTrackedText (g, text, area, font, tracking, justification);
    return image;
}

// The smallest rectangle holding every pixel the drawing touched; empty for a blank image.
juce::Rectangle<int> inkOf (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    juce::Rectangle<int> ink;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 0)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

    return ink;
}

// The largest difference of any channel of any pixel; the images have the same size.
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getAlpha() - q.getAlpha()), std::abs (p.getRed() - q.getRed()),
                                  std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
        }

    return largest;
}
} // namespace

TEST (TrackedText, emptyAndBlankTextsDrawNothingButBlankTextKeepsItsWidth)
{
    const auto font = b612 (20.0f);

    EXPECT_EQ (cabir::trackedTextWidth ({}, font, 0.3f), 0.0f);
    EXPECT_TRUE (inkOf (drawnText ({}, wide, font, 0.3f, juce::Justification::centred)).isEmpty());

    const auto natural = cabir::trackedTextWidth ("   ", font, 0.0f);
    EXPECT_GT (natural, 0.0f);
    EXPECT_NEAR (natural, font.getStringWidthFloat ("   "), 1.0e-3f);
    EXPECT_NEAR (cabir::trackedTextWidth ("   ", font, 0.3f), natural + 2.0f * 0.3f * 20.0f, 1.0e-3f);
    EXPECT_TRUE (inkOf (drawnText ("   ", wide, font, 0.3f, juce::Justification::centred)).isEmpty());
}

TEST (TrackedText, withoutTrackingItMeasuresAndDrawsLikeAPlainLineOfText)
{
    const auto font = b612 (20.0f);
    const auto area = juce::Rectangle<float> (3.25f, 2.5f, 380.0f, 40.0f);

    for (const juce::String text : { "8X10 CLASSIC", "Wave", "AV.j", " lead space" })
    {
        SCOPED_TRACE (text);
        EXPECT_NEAR (cabir::trackedTextWidth (text, font, 0.0f), font.getStringWidthFloat (text), 1.0e-3f);

        auto plain = blankImage (400, 64);
        {
            juce::Graphics g (plain);
            g.setColour (juce::Colours::white);
            juce::GlyphArrangement line;
            line.addLineOfText (font, text, area.getX(), area.getY() + font.getAscent());
            line.draw (g);
        }

        const auto tracked = drawnText (text, area, font, 0.0f, juce::Justification::topLeft);
        EXPECT_FALSE (inkOf (tracked).isEmpty());
        EXPECT_LE (largestDifference (tracked, plain), 1);
    }
}

TEST (TrackedText, trackingAddsItsStepBetweenGlyphsButNotAfterTheLast)
{
    const auto font = b612 (20.0f);

    struct Case
    {
        const char* text;
        float tracking;
    };
    for (const auto& [text, tracking] : { Case { "A", 0.5f }, Case { "AV", 0.25f }, Case { "8X10 CLASSIC", 0.12f },
                                          Case { "Tube 4x10", 0.3f }, Case { "narrow", -0.05f } })
    {
        SCOPED_TRACE (juce::String (text) + " at " + juce::String (tracking));
        const auto glyphs = juce::String (text).length();
        const auto extra = tracking * 20.0f * static_cast<float> (glyphs - 1);

        EXPECT_NEAR (cabir::trackedTextWidth (text, font, tracking) - cabir::trackedTextWidth (text, font, 0.0f), extra, 1.0e-3f);

        // Left-aligned, the first glyph stays put and the last moves by the whole extra width.
        const auto plain = inkOf (drawnText (text, wide, font, 0.0f, juce::Justification::left));
        const auto tracked = inkOf (drawnText (text, wide, font, tracking, juce::Justification::left));
        EXPECT_EQ (tracked.getX(), plain.getX());
        EXPECT_NEAR (static_cast<float> (tracked.getRight() - plain.getRight()), extra, 1.0f);
    }
}

TEST (TrackedText, justificationPlacesTheTrackedWidthEvenWhenItOverflowsTheArea)
{
    const auto font = b612 (20.0f);
    const juce::String text ("8X10 CLASSIC");
    const auto tracking = 0.1f;
    const auto total = cabir::trackedTextWidth (text, font, tracking);

    // 40 px narrower than the text: centring overflows by 20 px on each side.
    const auto area = juce::Rectangle<float> (120.0f, 6.0f, total - 40.0f, 50.0f);
    const auto ascent = font.getAscent();
    const auto descent = font.getHeight() - ascent;
    const auto reference = inkOf (drawnText (text, area, font, tracking, juce::Justification::topLeft));

    struct Case
    {
        int flags;
        float left;     // x of the text's left edge, from the area's
        float baseline; // from the area's top
    };
    const auto middle = 25.0f + (ascent - descent) / 2.0f;
    const Case cases[] {
        { juce::Justification::centred, -20.0f, middle },
        { juce::Justification::centredTop, -20.0f, ascent },
        { juce::Justification::bottomRight, -40.0f, 50.0f - descent },
        { juce::Justification::centredLeft, 0.0f, middle },
        { juce::Justification::horizontallyCentred | juce::Justification::right, -20.0f, middle },
        { juce::Justification::top | juce::Justification::bottom, 0.0f, ascent },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.flags);
        const auto ink = inkOf (drawnText (text, area, font, tracking, juce::Justification (c.flags)));
        EXPECT_NEAR (static_cast<float> (ink.getX() - reference.getX()), c.left, 1.0f);
        EXPECT_NEAR (static_cast<float> (ink.getY() - reference.getY()), c.baseline - ascent, 1.0f);
        EXPECT_NEAR (static_cast<float> (ink.getWidth()), static_cast<float> (reference.getWidth()), 1.0f);
    }
}

TEST (TrackedText, b612TextMatchesTheGoldenImage)
{
    const cabir::ui::Palette palette;
    auto image = blankImage (160, 32);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (palette.baffle));
        g.setColour (juce::Colour (palette.text));
        cabir::drawTrackedText (g, "8X10 CLASSIC", image.getBounds().toFloat(), b612 (14.0f), 0.12f, juce::Justification::centred);
    }

    const auto golden = juce::File (CABIR_FIXTURE_DIR).getChildFile ("tracked-text-b612.png");

    if (juce::SystemStats::getEnvironmentVariable ("KESTRUNE_WRITE_GOLDEN", {}).isNotEmpty())
    {
        juce::MemoryOutputStream png;
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, png));
        ASSERT_TRUE (golden.replaceWithData (png.getData(), png.getDataSize()));
    }

    const auto expected = juce::ImageFileFormat::loadFrom (golden);
    ASSERT_TRUE (expected.isValid()) << golden.getFullPathName();
    ASSERT_EQ (expected.getBounds(), image.getBounds());

    // Room for a glyph rasteriser that rounds its anti-aliased edges differently; a glyph moved by
    // a pixel or drawn in another face changes whole channels.
    EXPECT_LE (largestDifference (image, expected), 24) << "if the drawing changed on purpose, rewrite the image with KESTRUNE_WRITE_GOLDEN=1";
}
