#include "LibraryWidgets.h"

#include "platform/Launcher.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
void styleLibraryButton (wendmark::appkit::chrome::FlatItem& button)
{
    button.textHeight = 12.0f;
    button.colours.text = juce::Colour (0xffece9f6u);
    button.colours.dimText = juce::Colour (0xffa6a2bdu);
}

void paintLibraryPanel (juce::Graphics& g, juce::Rectangle<int> area, bool fileHover)
{
    const auto panel = area.toFloat();
    g.setColour (juce::Colour (0xff050509u));
    g.fillRoundedRectangle (panel, 5.0f);
    if (fileHover)
    {
        g.setColour (juce::Colour (0xffff8a3du));
        g.drawRoundedRectangle (panel.reduced (0.5f), 5.0f, 1.5f);
    }
    else
    {
        g.setColour (juce::Colour (0x3d9778ffu));
        g.drawRoundedRectangle (panel.reduced (0.5f), 5.0f, 1.0f);
    }
}

void paintLibraryHint (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (juce::Font (13.0f));
    g.drawText (text, area, juce::Justification::centred, true);
}

void revealFolder (const juce::File& folder)
{
    wendmark::platform::revealPath (folder.getFullPathName().toStdString());
}

MiniPlus::MiniPlus() : juce::Button ("add")
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip ("Add IRs into this folder");
}

void MiniPlus::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto cx = w / 2.0f;
    const auto cy = h / 2.0f;
    const auto e = 0.3f * std::min (w, h);

    juce::Path plus;
    plus.startNewSubPath (cx - e, cy);
    plus.lineTo (cx + e, cy);
    plus.startNewSubPath (cx, cy - e);
    plus.lineTo (cx, cy + e);

    const auto factor = highlighted || down ? 1.0f : 0.6f;
    const auto alpha = std::min (255.0f, std::round (static_cast<float> (colour.getAlpha()) * factor));
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (alpha)));
    g.strokePath (plus, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace kestruneamp
