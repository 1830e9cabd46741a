#include "Readout.h"

#include "FaceDrawing.h"
#include "Lettering.h"

#include <algorithm>

namespace kestruneamp::cindral
{
void drawLettering (juce::Graphics& g, const face::Ink& ink, const juce::String& text, juce::Colour colour,
                    juce::Point<float> position, juce::Point<float> size, float height)
{
    const auto font = face::kernedFont (height, 0.04f);
    const juce::Rectangle<float> box (position.x, position.y, size.x, size.y);
    if (ink.below.getAlpha() > 0)
    {
        g.setColour (face::scaledAlpha (ink.below, static_cast<float> (colour.getAlpha()) / 255.0f));
        face::drawOutlinedText (g, text, font, box.translated (0.0f, 1.0f), ink.weight);
    }
    g.setColour (colour);
    face::drawOutlinedText (g, text, font, box, ink.weight);
}

void Readout::paint (juce::Graphics& g)
{
    const auto font = face::kernedFont (height, 0.04f);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    const auto extent = glyphs.getBoundingBox (0, -1, true);
    const auto boxWidth = extent.getWidth() + 4.0f;
    const auto boxHeight = extent.getHeight();
    const auto width = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    const juce::Graphics::ScopedSaveState saved (g);
    if (boxWidth > width && boxWidth > 0.0f)
    {
        const auto k = width / boxWidth;
        const auto x0 = alignLeft ? 0.0f : width / 2.0f;
        g.addTransform (juce::AffineTransform::scale (k, 1.0f).translated ((1.0f - k) * x0, 0.0f));
    }
    if (alignLeft)
        drawLettering (g, ink, text, colour, { 0.0f, 0.0f }, { boxWidth, h }, height);
    else
    {
        const auto w = std::max (width, boxWidth);
        const auto hh = std::max (h, boxHeight);
        drawLettering (g, ink, text, colour, { (width - w) / 2.0f, (h - hh) / 2.0f }, { w, hh }, height);
    }
}
} // namespace kestruneamp::cindral
