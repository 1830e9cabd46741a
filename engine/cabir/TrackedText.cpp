#include "cabir/TrackedText.h"

namespace cabir
{
namespace
{
// The text laid out as one line from x = 0 on a baseline at y = 0.
juce::GlyphArrangement lineOf (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement line;
    line.addLineOfText (font, text, 0.0f, 0.0f);
    return line;
}

// From the left edge of the first glyph to the right edge of the last; the line is not empty.
float naturalWidth (juce::GlyphArrangement& line)
{
    return line.getGlyph (line.getNumGlyphs() - 1).getRight() - line.getGlyph (0).getLeft();
}
} // namespace

float trackedTextWidth (const juce::String& text, const juce::Font& font, float tracking)
{
    auto line = lineOf (text, font);
    const auto count = line.getNumGlyphs();

    if (count == 0)
        return 0.0f;

    return naturalWidth (line) + static_cast<float> (count - 1) * tracking * font.getHeight();
}

void drawTrackedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font, float tracking,
                      juce::Justification justification)
{
    auto line = lineOf (text, font);
    const auto count = line.getNumGlyphs();

    if (count == 0)
        return;

    const auto step = tracking * font.getHeight();
    const auto total = naturalWidth (line) + static_cast<float> (count - 1) * step;

    auto x0 = area.getX();

    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x0 = area.getX() + (area.getWidth() - total) / 2.0f;
    else if (justification.testFlags (juce::Justification::right))
        x0 = area.getX() + area.getWidth() - total;

    const auto ascent = font.getAscent();
    const auto descent = font.getHeight() - ascent;
    auto baseline = area.getY() + area.getHeight() / 2.0f + (ascent - descent) / 2.0f;

    if (justification.testFlags (juce::Justification::top))
        baseline = area.getY() + ascent;
    else if (justification.testFlags (juce::Justification::bottom))
        baseline = area.getY() + area.getHeight() - descent;

    const auto shift = x0 - line.getGlyph (0).getLeft();

    for (int i = 0; i < count; ++i)
    {
        const auto& glyph = line.getGlyph (i);

        if (! glyph.isWhitespace())
            glyph.draw (g, juce::AffineTransform::translation (shift + static_cast<float> (i) * step, baseline));
    }
}
} // namespace cabir
