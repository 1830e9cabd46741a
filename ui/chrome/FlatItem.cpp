#include "FlatItem.h"

namespace wendmark::appkit::chrome
{
juce::GlyphArrangement trackedLine (const juce::Font& font, const juce::String& text, float tracking)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    const float spacing = tracking * font.getHeight();
    for (int i = 1; i < glyphs.getNumGlyphs(); ++i)
        glyphs.moveRangeOfGlyphs (i, 1, spacing * static_cast<float> (i), 0.0f);
    return glyphs;
}

void FlatItem::applyTheme (const ChromeTheme& theme)
{
    colours = theme;
    typeface = theme.typeface;
    tracking = theme.tracking;
}

juce::Font FlatItem::font() const
{
    if (typeface == nullptr)
        return juce::Font (textHeight);

    juce::Font f (typeface);
    f.setHeight (textHeight);
    return f;
}

void FlatItem::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    g.setColour ((highlighted ? colours.text : colours.dimText).withAlpha (static_cast<juce::uint8> (disabledHere (*this) ? 0x66 : 0xff)));
    const auto f = font();
    const auto label = getButtonText();
    if (label.isEmpty())
        return;

    if (tracking <= 0.0f)
    {
        g.setFont (f);
        g.drawText (label, getLocalBounds().toFloat(), juce::Justification::centred, false);
        return;
    }

    // One line of glyphs, each moved right by its index times the spacing, centred as a whole
    // with its baseline at half the height plus half of (ascent - descent).
    auto glyphs = trackedLine (f, label, tracking);
    const auto box = glyphs.getBoundingBox (0, -1, true);
    const float x = (static_cast<float> (getWidth()) - box.getWidth()) * 0.5f - box.getX();
    const float baseline = static_cast<float> (getHeight()) * 0.5f + (f.getAscent() - f.getDescent()) * 0.5f;
    glyphs.moveRangeOfGlyphs (0, -1, x, baseline);
    glyphs.draw (g);
}
} // namespace wendmark::appkit::chrome
