#include "WordKey.h"

#include "Lettering.h"
#include "tables/Palette.h"

#include <algorithm>

namespace kestruneamp::face::panel
{
WordKey::WordKey (juce::String text) : word (std::move (text))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

WordKey::~WordKey()
{
    stopTimer();
}

void WordKey::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void WordKey::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void WordKey::mouseUp (const juce::MouseEvent& e)
{
    if (isEnabled() && onClick && getLocalBounds().toFloat().contains (e.position))
        onClick();
}

void WordKey::enablementChanged()
{
    setMouseCursor (isEnabled() ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void WordKey::timerCallback()
{
    stopTimer();
    tempWord.clear();
    repaint();
}

void WordKey::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> r (0.6f, 0.6f, std::max (static_cast<float> (getWidth()) - 1.2f, 0.0f),
                                    std::max (static_cast<float> (getHeight()) - 1.2f, 0.0f));
    const auto enabled = isEnabled();
    const auto hovered = enabled && isMouseOver();
    if (hovered)
    {
        g.setColour (theme::violet.withAlpha (static_cast<juce::uint8> (0x2e)));
        g.fillRoundedRectangle (r, 5.0f);
    }

    const auto outlineAlpha = selected ? (hovered ? 0xff : 0xd9) : (hovered ? 0xe6 : enabled ? 0x8c
                                                                                             : 0x38);
    g.setColour ((selected ? theme::orange : theme::violet).withAlpha (static_cast<juce::uint8> (outlineAlpha)));
    g.drawRoundedRectangle (r, 5.0f, 1.2f);

    juce::Colour text;
    if (tempWord.isNotEmpty() || selected)
        text = theme::orange;
    else if (hovered)
        text = keyText;
    else if (enabled)
        text = keyTextSoft;
    else
        text = keyTextDim.withMultipliedAlpha (0.7f);
    drawCaption (g, tempWord.isNotEmpty() ? tempWord : word, getLocalBounds(), text, juce::Justification::centred, 13.0f);
}
} // namespace kestruneamp::face::panel
