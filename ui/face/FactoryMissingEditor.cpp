#include "FactoryMissingEditor.h"

#include "processor/AmpProcessor.h"
#include "processor/DeviceTexts.h"

#include <algorithm>
#include <vector>

namespace kestruneamp::ui
{
namespace
{
constexpr juce::uint32 background = 0xFF08080Du;
constexpr juce::uint32 titleColour = 0xFFECE9F6u;
constexpr juce::uint32 bodyColour = 0xFFA6A2BDu;
constexpr int bodyMaxLines = 20;

// The framework's fitted text ignores its line limit and the box's height once the text holds line
// breaks: the body is laid out as it would lay it out, then only the lines that fit in the box,
// and no more than bodyMaxLines, are kept. A line is a step of the font's height (blank lines count).
juce::GlyphArrangement bodyLayout (const juce::String& body, const juce::Font& font, juce::Rectangle<float> box)
{
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, body, box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                          juce::Justification::topLeft, bodyMaxLines, 1.0f);
    if (glyphs.getNumGlyphs() == 0)
        return glyphs;

    const auto lineHeight = font.getHeight();
    const auto firstBaseline = glyphs.getGlyph (0).getBaselineY();
    for (int i = glyphs.getNumGlyphs(); --i >= 0;)
    {
        const auto& glyph = glyphs.getGlyph (i);
        const auto line = juce::roundToInt ((glyph.getBaselineY() - firstBaseline) / lineHeight);
        const auto lineBottom = glyph.getBaselineY() + font.getDescent();
        if (line >= bodyMaxLines || lineBottom > box.getBottom())
            glyphs.removeRangeOfGlyphs (i, 1);
    }
    return glyphs;
}
} // namespace

FactoryMissingEditor::FactoryMissingEditor (AmpProcessor& processor)
    : juce::AudioProcessorEditor (processor), product (&processor.getProduct())
{
    setSize (720, 420);
}

juce::String FactoryMissingEditor::missingMessage (const juce::String& productName)
{
    return productName + " cannot find its data folder.\n\n"
           + "The packs, the cabinets and the pictures the Vashtrel amps play are installed once, in a folder they "
             "share, and it is not there. It belongs here:\n\n"
           + factoryFolderText() + "\n\n"
           + "Run the Vashtrel Amps installer again. From a zip, copy its Factory folder to that place.";
}

void FactoryMissingEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (background));

    const auto w = std::max (getWidth() - 96, 0);
    const auto h = std::max (getHeight() - 80, 0);
    const auto message = missingMessage (juce::String::fromUTF8 (product->name));
    const auto lineBreak = message.indexOfChar ('\n');
    const auto title = lineBreak < 0 ? message : message.substring (0, lineBreak);
    const auto body = lineBreak < 0 ? juce::String() : message.substring (lineBreak + 1).trim();

    const auto titleHeight = std::min (h, 34);
    if (w > 0 && titleHeight > 0)
    {
        g.setColour (juce::Colour (titleColour));
        g.setFont (juce::Font (22.0f, juce::Font::bold));
        g.drawText (title, 48, 40, w, titleHeight, juce::Justification::centredLeft, true);
    }

    const auto gap = std::min (h - titleHeight, 14);
    const juce::Rectangle<int> bodyBox (48, 40 + titleHeight + gap, w, h - titleHeight - gap);
    if (! bodyBox.isEmpty())
    {
        g.setColour (juce::Colour (bodyColour));
        bodyLayout (body, juce::Font (16.0f), bodyBox.toFloat()).draw (g);
    }
}
} // namespace kestruneamp::ui
