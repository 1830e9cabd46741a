#include "InputList.h"

#include <algorithm>
#include <cmath>

namespace wendmark::appkit
{
InputListStyle InputListStyle::standard()
{
    InputListStyle style;
    style.font = [] (float height) { return juce::Font (height, juce::Font::plain); };
    style.drawText = [] (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                         juce::Justification justification) {
        g.setFont (font);
        g.drawText (text, area, justification, false);
    };
    style.textWidth = [] (const juce::String& text, const juce::Font& font) {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        return glyphs.getBoundingBox (0, -1, true).getWidth();
    };
    return style;
}

InputList::InputList (juce::String titleText, int inputCount, InputListStyle styleToUse, InputListItems itemsToUse)
    : title (std::move (titleText)),
      cells (std::clamp (inputCount, 1, 64)),
      columnCount ((cells + 7) / 8),
      rowCount ((cells + columnCount - 1) / columnCount),
      style (std::move (styleToUse)),
      items (std::move (itemsToUse))
{
    const auto titleWidth = static_cast<int> (std::lround (style.textWidth (title, style.font (style.fontSize)))) + 36;
    setSize (std::max (titleWidth, columnCount * cellWidth + 20), rowCount * cellHeight + 48);
    startTimerHz (30);
}

InputList::~InputList()
{
    stopTimer();
}

juce::Rectangle<int> InputList::cellBounds (int input) const noexcept
{
    const int column = input / rowCount;
    const int row = input % rowCount;
    return { margin() + column * cellWidth, top + row * cellHeight, cellWidth, cellHeight };
}

void InputList::paint (juce::Graphics& g)
{
    g.fillAll (style.background);
    const auto font = style.font (style.fontSize);
    g.setColour (style.titleColour);
    style.drawText (g, title,
                    juce::Rectangle<int> (18, 0, std::max (getWidth() - 36, 0), std::min (getHeight(), top)).toFloat(),
                    font, juce::Justification::centredLeft);

    for (int d = 0; d < cells; ++d)
    {
        const auto cell = cellBounds (d).toFloat();
        const float x = cell.getX();
        const float y = cell.getY();
        const bool chosen = items.chosen != nullptr && items.chosen (d);
        if (chosen)
        {
            const juce::Rectangle<float> mark (x + 2, y + 2, 152, 24);
            g.setColour (style.chosenFill);
            g.fillRoundedRectangle (mark, 4.0f);
            g.setColour (style.chosenTextColour);
            g.drawRoundedRectangle (mark, 4.0f, 1.0f);
        }
        const auto ink = chosen ? style.chosenTextColour : style.textColour;
        g.setColour (ink);
        style.drawText (g, "IN " + juce::String (d + 1), { x + 10, y, 44, 28 }, font, juce::Justification::centredLeft);

        float trackWidth = 86.0f;
        const auto tag = items.tag != nullptr ? items.tag (d) : juce::String();
        if (tag.isNotEmpty())
        {
            style.drawText (g, tag, { x + 126, y, 18, 28 }, font, juce::Justification::centredRight);
            trackWidth = 62.0f;
        }
        g.setColour (style.trackColour);
        g.fillRoundedRectangle ({ x + 58, y + 11, trackWidth, 6 }, 3.0f);

        const float level = items.level != nullptr ? items.level (d) : 0.0f;
        const float db = level > 0.0f ? 20.0f * std::log10 (level) : -200.0f;
        const float fraction = std::clamp ((db - style.floorDb) / (0.0f - style.floorDb), 0.0f, 1.0f);
        if (fraction > 0.0f)
        {
            g.setColour (db >= style.hotDb ? style.hotBarColour : style.barColour);
            g.fillRoundedRectangle ({ x + 58, y + 11, std::max (fraction * trackWidth, 6.0f), 6 }, 3.0f);
        }
    }
}

void InputList::mouseDown (const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    for (int d = 0; d < cells; ++d)
    {
        if (cellBounds (d).contains (at))
        {
            juce::Component::SafePointer<InputList> self (this);
            if (items.click != nullptr)
                items.click (d, event.mods);
            if (self != nullptr)
                repaint();
            return;
        }
    }
}
} // namespace wendmark::appkit
