#include "editions/b/Glyphs.h"

#include "editions/b/QuorFace.h"

#include "GoldenImage.h"

#include <gtest/gtest.h>

#include <random>

using namespace kestruneamp::quor;
using kestrune::testing::matchesGoldenImage;

namespace
{
const juce::File glyphGolden { KESTRUNE_GOLDEN_DIR };

void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 1e-4f);
    EXPECT_NEAR (actual.getY(), expected.getY(), 1e-4f);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1e-4f);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1e-4f);
}

juce::Image blank (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

// The columns that hold ink in the image: the first and the last (−1, −1 when none).
std::pair<int, int> inkedColumns (const juce::Image& image)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 64)
            {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    return { first, last };
}
} // namespace

TEST (QuorGlyphs, boundsCoverTheFillsAndTheStrokesHalfWidthPlacedAndScaled)
{
    expectRect (glyphs::glyphBounds (glyphs::Drive, {}, 1.0f), { -13.0f, -7.0f, 26.0f, 13.5f });
    expectRect (glyphs::glyphBounds (glyphs::Drive, { 450.0f, 776.0f }, 1.35f), { 432.45f, 766.55f, 35.1f, 18.225f });
    // The arrows' strokes of 2.6 add 1.3 at both ends; the bar of 2.2 adds 1.1 above and below.
    expectRect (glyphs::glyphBounds (glyphs::Compressor, {}, 1.0f), { -16.3f, -8.1f, 32.6f, 16.2f });
    for (const int outside : { -1, 16, 99 })
        EXPECT_EQ (glyphs::glyphBounds (outside, { 5.0f, 6.0f }, 2.0f), juce::Rectangle<float> (5.0f, 6.0f, 0.0f, 0.0f)) << outside;

    // Every kind stays within about ±16 × ±10 glyph units.
    for (int kind = 0; kind < glyphs::kindCount; ++kind)
    {
        const auto bounds = glyphs::glyphBounds (kind, {}, 1.0f);
        EXPECT_FALSE (bounds.isEmpty()) << kind;
        EXPECT_TRUE (juce::Rectangle<float> (-16.5f, -10.5f, 33.0f, 21.0f).contains (bounds)) << kind << " " << bounds.toString();
    }
}

TEST (QuorGlyphs, theClockwiseTurnMirrorsTheAnticlockwiseOne)
{
    const auto mirrored = glyphs::glyphBounds (glyphs::TurnAnticlockwise, {}, 1.0f);
    expectRect (glyphs::glyphBounds (glyphs::TurnClockwise, {}, 1.0f),
                { -mirrored.getRight(), mirrored.getY(), mirrored.getWidth(), mirrored.getHeight() });

    auto left = blank (64, 48), right = blank (64, 48);
    {
        juce::Graphics g (left);
        glyphs::drawGlyph (g, glyphs::TurnAnticlockwise, juce::Colours::white, { 32.0f, 24.0f }, 2.0f);
    }
    {
        juce::Graphics g (right);
        glyphs::drawGlyph (g, glyphs::TurnClockwise, juce::Colours::white, { 32.0f, 24.0f }, 2.0f);
    }
    int differing = 0, inked = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const int a = left.getPixelAt (x, y).getAlpha();
            inked += a > 0 ? 1 : 0;
            differing += std::abs (a - right.getPixelAt (63 - x, y).getAlpha()) > 40 ? 1 : 0;
        }
    EXPECT_GT (inked, 200);
    EXPECT_LT (differing, inked / 50); // the renderer's pixel grid is not symmetric about x = 32
}

TEST (QuorGlyphs, everyKindAtTheScalesOfThePanelMatchesItsGoldenImage)
{
    auto sheet = blank (16 * 44, 2 * 30);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xFF2C2E30u));
        for (int kind = 0; kind < glyphs::kindCount; ++kind)
        {
            const auto x = 22.0f + 44.0f * static_cast<float> (kind);
            glyphs::drawGlyph (g, kind, inkCool, { x, 15.0f }, 1.0f);
            glyphs::drawGlyph (g, kind, inkWarm, { x, 45.0f }, 1.35f);
        }
    }
    EXPECT_TRUE (matchesGoldenImage (sheet, glyphGolden.getChildFile ("glyphs.png")));
}

TEST (QuorGlyphs, textEndsAtXWhenRightJustifiedAndStartsThereOtherwise)
{
    const auto columns = [] (int justification) {
        auto image = blank (200, 30);
        juce::Graphics g (image);
        glyphs::drawText (g, "SLAP", juce::Colours::white, justification, false, 100.0f, 22.0f, 15.0f);
        return inkedColumns (image);
    };
    const auto ending = columns (2);
    const auto starting = columns (1);
    const auto centred = columns (0);
    ASSERT_GE (ending.first, 0);
    EXPECT_LE (ending.second, 100);
    EXPECT_GE (ending.second, 97);
    EXPECT_GE (starting.first, 100);
    EXPECT_LE (starting.first, 103);
    EXPECT_EQ (columns (5), starting); // any other justification starts at x
    EXPECT_LT (centred.first, 100);
    EXPECT_GT (centred.second, 100);
    EXPECT_NEAR ((centred.first + centred.second) / 2.0, 100.0, 2.0);
}

TEST (QuorGlyphs, theLitPanelDrawsShadowGlowAndInkByTheGlow)
{
    struct Call
    {
        bool intoMask, shadow;
        juce::Colour colour;
    };
    struct Case
    {
        float glow;
        std::vector<const char*> passes;
        juce::Colour ink;
    } const cases[] = {
        { 0.0f, { "shadow", "ink" }, inkCool },
        { -1.0f, { "shadow", "ink" }, inkCool },
        { 0.5f, { "shadow", "glow", "ink" }, inkCool.interpolatedWith (inkWarm, 0.5f) },
        { 1.0f, { "glow", "ink" }, inkWarm },
        { 3.0f, { "glow", "ink" }, inkWarm },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.glow);
        auto image = blank (120, 60);
        juce::Graphics g (image);
        std::vector<Call> calls;
        glyphs::drawLitPanel (
            g,
            [&] (juce::Graphics& target, juce::Colour colour, bool shadow) {
                calls.push_back ({ &target != &g, shadow, colour });
                target.setColour (colour);
                target.fillRect (juce::Rectangle<float> (30.0f, 20.0f, 20.0f, 10.0f));
            },
            { 10.0f, 10.0f, 100.0f, 40.0f }, c.glow);
        ASSERT_EQ (calls.size(), c.passes.size());
        for (size_t i = 0; i < calls.size(); ++i)
        {
            const std::string pass = c.passes[i];
            EXPECT_EQ (calls[i].intoMask, pass == "glow") << i;
            EXPECT_EQ (calls[i].shadow, pass == "shadow") << i;
            if (pass == "glow")
            {
                EXPECT_EQ (calls[i].colour, juce::Colours::white);
            }
        }
        EXPECT_EQ (calls.back().colour, c.ink);
        if (c.passes.front() == std::string ("shadow"))
        {
            EXPECT_EQ (calls.front().colour, c.glow > 0.0f ? juce::Colour (0x5A000000u) : inkShadow);
        }
        // The glow's halo reaches past the lettering; without glow nothing lies beside it.
        EXPECT_EQ (image.getPixelAt (29, 25).getAlpha() > 0, c.glow > 0.0f);
    }

    // An area too small for a 3 × 3 mask gets no glow; shadow and ink still run.
    auto image = blank (10, 10);
    juce::Graphics g (image);
    int calls = 0;
    glyphs::drawLitPanel (
        g, [&] (juce::Graphics&, juce::Colour, bool) { ++calls; }, { 0.0f, 0.0f, 2.4f, 40.0f }, 0.5f);
    EXPECT_EQ (calls, 2);
}

TEST (QuorGlyphs, theBoxBlurIsTheMeanOfTheWindowWithTheEdgesRepeated)
{
    std::mt19937 random (7);
    for (const auto& [width, height, radius] : { std::tuple { 9, 7, 1 }, std::tuple { 13, 5, 2 }, std::tuple { 1, 6, 3 }, std::tuple { 4, 4, 6 } })
    {
        SCOPED_TRACE (testing::Message() << width << " x " << height << " r " << radius);
        juce::Image image (juce::Image::SingleChannel, width, height, true, juce::SoftwareImageType());
        std::vector<int> levels (static_cast<size_t> (width * height));
        {
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    *pixels.getPixelPointer (x, y) = static_cast<juce::uint8> (levels[static_cast<size_t> (y * width + x)] = static_cast<int> (random() % 256));
        }
        glyphs::boxBlur (image, radius);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        const int count = (2 * radius + 1) * (2 * radius + 1);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                int sum = 0;
                for (int dy = -radius; dy <= radius; ++dy)
                    for (int dx = -radius; dx <= radius; ++dx)
                        sum += levels[static_cast<size_t> (std::clamp (y + dy, 0, height - 1) * width + std::clamp (x + dx, 0, width - 1))];
                ASSERT_EQ (*pixels.getPixelPointer (x, y), (sum + count / 2) / count) << x << ", " << y;
            }
    }
}
