#include "Lettering.h"

#include "FaceDrawing.h"
#include "chrome/AppFont.h"
#include "kit/LetteringWitness.h"

namespace kestruneamp::face
{
juce::Font kernedFont (float height, float kerning)
{
    return appFont (height).withExtraKerningFactor (kerning);
}

void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Colour colour,
                  int justification, float height)
{
    const auto font = kernedFont (height, 0.08f);
    const auto word = text.toUpperCase();
    witnessText (g, word, font, area.toFloat(), juce::Justification (justification));
    g.setColour (colour);
    g.setFont (font);
    g.drawText (word, area, juce::Justification (justification), true);
}

namespace
{
// The glyph outlines of the text on one line in the font, cut at the area's width without an
// ellipsis and centred both ways in it.
juce::Path outlinesOf (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area)
{
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), false);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          juce::Justification::centred);
    juce::Path outlines;
    glyphs.createPath (outlines);
    return outlines;
}
} // namespace

void drawOutlinedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                       float weight)
{
    witnessText (g, text, font, area, juce::Justification::centred);
    if (weight <= 0.0f)
    {
        g.setFont (font);
        g.drawText (text, area, juce::Justification::centred, false);
        return;
    }
    const auto outlines = outlinesOf (text, font, area);
    g.fillPath (outlines);
    g.strokePath (outlines, juce::PathStrokeType (weight, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawHalo (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto outlines = outlinesOf (text, font, area);
    if (outlines.isEmpty() || colour.getAlpha() == 0)
        return;
    juce::Path grown;
    juce::PathStrokeType (8.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (grown, outlines);
    grown.addPath (outlines);
    juce::DropShadow (colour, 2, {}).drawForPath (g, grown);
}

void drawKernedText (juce::Graphics& g, const juce::String& text, juce::Colour colour, juce::Point<float> position,
                     juce::Point<float> size, float height, float kerning, float weight)
{
    g.setColour (colour);
    drawOutlinedText (g, text.toUpperCase(), kernedFont (height, kerning), { position.x, position.y, size.x, size.y }, weight);
}

void drawEngraved (const Ink& ink, juce::Graphics& g, const juce::String& text, juce::Colour colour, juce::Point<float> position,
                   juce::Point<float> size, float height, float kerning)
{
    const auto share = static_cast<float> (colour.getAlpha()) / 255.0f;
    if (ink.above.getAlpha() > 0)
        drawKernedText (g, text, scaledAlpha (ink.above, share), position + juce::Point<float> (0.0f, -1.0f), size, height,
                        kerning, ink.weight);
    if (ink.below.getAlpha() > 0)
        drawKernedText (g, text, scaledAlpha (ink.below, share), position + juce::Point<float> (0.0f, 1.0f), size, height,
                        kerning, ink.weight);
    drawKernedText (g, text, colour, position, size, height, kerning, ink.weight);
}
} // namespace kestruneamp::face
