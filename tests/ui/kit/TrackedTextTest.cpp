#include "kit/FaceplateTypeface.h"
#include "kit/TrackedText.h"

#include "ComponentImage.h"
#include "GoldenImage.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

namespace
{
// The software renderer, noting where each glyph is drawn: the x and y of its origin.
class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit GlyphRecorder (const juce::Image& image) : LowLevelGraphicsSoftwareRenderer (image) {}

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        origins.push_back ({ transform.getTranslationX(), transform.getTranslationY() });
        LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

    std::vector<juce::Point<float>> origins;
};

std::vector<juce::Point<float>> drawnGlyphs (const juce::String& text, const juce::Font& font, int justification,
                                             juce::Rectangle<float> area, float tracking)
{
    auto image = kestrune::testing::blankImage (400, 100);
    GlyphRecorder recorder (image);
    juce::Graphics g (recorder);
    drawTrackedText (g, text, font, justification, area, tracking);
    return recorder.origins;
}

// The faceplate font and the bold default that stands in when the typeface cannot be read.
std::vector<std::pair<const char*, juce::Font>> fonts (float height)
{
    return { { "faceplate", setFaceplateFont (loadFaceplateTypeface(), height) }, { "fallback", setFaceplateFont (nullptr, height) } };
}

constexpr int centredLeft = juce::Justification::centredLeft;
} // namespace

TEST (TrackedText, eachGapBetweenGlyphsAddsOneTrackingStepOfTheFontHeight)
{
    for (const auto height : { 8.0f, 14.0f })
    {
        for (const auto& [name, font] : fonts (height))
        {
            SCOPED_TRACE (name);
            const auto plainWidth = font.getStringWidthFloat ("RM");
            EXPECT_NEAR (trackedTextWidth ("RM", font, 0.0f), plainWidth, 1.0e-3f) << "tracking 0 is the framework's width";
            EXPECT_NEAR (trackedTextWidth ("RM", font, 0.15f) - plainWidth, 0.15f * height, 1.0e-3f);
            EXPECT_NEAR (trackedTextWidth ("R", font, 0.15f), font.getStringWidthFloat ("R"), 1.0e-3f) << "one glyph has no gap";
            EXPECT_NEAR (trackedTextWidth ("R M", font, 0.1f) - font.getStringWidthFloat ("R M"), 2.0f * 0.1f * height, 1.0e-3f)
                << "a space is a glyph and counts as a gap";
        }
    }
    EXPECT_EQ (trackedTextWidth ({}, fonts (14.0f)[0].second, 0.15f), 0.0f);
}

TEST (TrackedText, theLetterAfterASpaceStandsTwoStepsFurther)
{
    // Letter, space, letter at 14 px with tracking 0.15: 2 × 0.15 × 14 = 4.2 px.
    for (const auto& [name, font] : fonts (14.0f))
    {
        SCOPED_TRACE (name);
        const juce::Rectangle<float> area (10.0f, 0.0f, 300.0f, 40.0f);
        const auto plain = drawnGlyphs ("A A", font, centredLeft, area, 0.0f);
        const auto tracked = drawnGlyphs ("A A", font, centredLeft, area, 0.15f);
        ASSERT_EQ (plain.size(), 2u) << "the space is not drawn";
        ASSERT_EQ (tracked.size(), 2u);
        EXPECT_FLOAT_EQ (tracked[0].x, plain[0].x);
        EXPECT_NEAR (tracked[1].x - plain[1].x, 4.2f, 1.0e-4f);
    }
}

TEST (TrackedText, untrackedTextStandsWhereTheFrameworkSetsALine)
{
    for (const auto& [name, font] : fonts (12.0f))
    {
        SCOPED_TRACE (name);
        auto image = kestrune::testing::blankImage (400, 100);
        GlyphRecorder framework (image);
        juce::Graphics g (framework);
        g.setFont (font);
        g.drawSingleLineText ("GAIN 3", 20, 50);

        const auto ours = drawnGlyphs ("GAIN 3", font, juce::Justification::topLeft,
                                       { 20.0f, 50.0f - font.getAscent(), 200.0f, 30.0f }, 0.0f);
        ASSERT_EQ (ours.size(), framework.origins.size());
        for (size_t i = 0; i < ours.size(); ++i)
        {
            EXPECT_NEAR (ours[i].x, framework.origins[i].x, 1.0e-3f) << i;
            EXPECT_NEAR (ours[i].y, framework.origins[i].y, 1.0e-3f) << i;
        }
    }
}

TEST (TrackedText, theJustificationPlacesTheTrackedLineAndLetsItOverflow)
{
    const auto font = setFaceplateFont (loadFaceplateTypeface(), 10.0f);
    const auto width = trackedTextWidth ("REVERB", font, 0.15f);
    const auto first = [&] (int justification, juce::Rectangle<float> area) { return drawnGlyphs ("REVERB", font, justification, area, 0.15f).front(); };
    const auto ascent = font.getAscent();
    const auto descent = font.getDescent();

    const struct
    {
        const char* name;
        int justification;
        juce::Rectangle<float> area;
        float x, baseline;
    } cases[] = {
        { "centred-left", 33, { 5, 10, 200, 20 }, 5, 20 + (ascent - descent) / 2 },
        { "centred", 36, { 5, 10, 200, 20 }, 5 + (200 - width) / 2, 20 + (ascent - descent) / 2 },
        { "centred-right", 34, { 5, 10, 200, 20 }, 205 - width, 20 + (ascent - descent) / 2 },
        { "top-right", 10, { 5, 10, 200, 20 }, 205 - width, 10 + ascent },
        { "bottom-left", 17, { 5, 10, 200, 20 }, 5, 30 - descent },
        { "centred, overflowing both sides equally", 36, { 100, 10, 10, 20 }, 105 - width / 2, 20 + (ascent - descent) / 2 },
        { "right, overflowing to the left", 34, { 100, 10, 10, 20 }, 110 - width, 20 + (ascent - descent) / 2 },
    };
    for (const auto& c : cases)
    {
        const auto origin = first (c.justification, c.area);
        EXPECT_NEAR (origin.x, c.x, 1.0e-3f) << c.name;
        EXPECT_NEAR (origin.y, c.baseline, 1.0e-3f) << c.name;
    }
}

TEST (TrackedText, aTextWithoutGlyphsDrawsNothing)
{
    EXPECT_TRUE (drawnGlyphs ({}, fonts (12.0f)[0].second, 36, { 0, 0, 100, 20 }, 0.15f).empty());
    EXPECT_TRUE (drawnGlyphs ("   ", fonts (12.0f)[0].second, 36, { 0, 0, 100, 20 }, 0.15f).empty());
}

TEST (TrackedText, linesOfTheFaceplateMatchTheirGoldenImage)
{
    auto image = kestrune::testing::blankImage (240, 96);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff111119u));
        const auto typeface = loadFaceplateTypeface();
        const struct
        {
            const char* text;
            float height, tracking;
            int justification;
            juce::uint32 colour;
        } lines[] = { { "REVERB", 14.0f, 0.15f, 33, 0xffb9a6ffu },
                      { "MIX 35 %", 8.0f, 0.15f, 36, 0xffa6a2bdu },
                      { "Ambience", 16.0f, 0.15f, 34, 0xff4d7cf0u },
                      { "CAB IR", 13.0f, 0.04f, 36, 0xffece9f6u } };
        float y = 2.0f;
        for (const auto& line : lines)
        {
            g.setColour (juce::Colour (line.colour));
            drawTrackedText (g, line.text, setFaceplateFont (typeface, line.height), line.justification, { 8.0f, y, 224.0f, 22.0f },
                             line.tracking);
            y += 23.0f;
        }
    }
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (image, juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("tracked-text.png")));
}
