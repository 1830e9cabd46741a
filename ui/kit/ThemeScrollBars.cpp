#include "ThemeScrollBars.h"

#include "tables/Palette.h"

namespace kestruneamp
{
void themeScrollBars (juce::Viewport& viewport)
{
    viewport.setScrollBarThickness (8);
    for (auto* bar : { &viewport.getVerticalScrollBar(), &viewport.getHorizontalScrollBar() })
    {
        bar->setColour (juce::ScrollBar::thumbColourId, theme::violet.withAlpha (static_cast<juce::uint8> (0x99)));
        bar->setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    }
}
} // namespace kestruneamp
