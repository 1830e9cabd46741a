#include "NightPanel.h"

namespace kestruneamp::nightpanel
{
namespace
{
template <typename Channel>
juce::Colour mapped (juce::Colour c, Channel channel)
{
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}
} // namespace

juce::Colour brightened (juce::Colour c, float amount)
{
    return mapped (c, [k = 1.0f + amount] (juce::uint8 v) { return static_cast<juce::uint8> (255.0f - (255.0f - v) / k); });
}

juce::Colour darkened (juce::Colour c, float amount)
{
    return mapped (c, [k = 1.0f + amount] (juce::uint8 v) { return static_cast<juce::uint8> (v / k); });
}

juce::Path fillPanel (juce::Graphics& g, float w, float h)
{
    juce::Path shape;
    shape.addRoundedRectangle (0.0f, 0.0f, w, h, cornerRadius);
    g.setColour (nightBlack);
    g.fillPath (shape);
    return shape;
}

void fillGlow (juce::Graphics& g, float w, float h)
{
    g.setGradientFill (juce::ColourGradient (brightened (nightBlack, 0.18f), w / 2.0f, 0.44f * h, darkened (nightBlack, 0.55f), 0.0f, h, true));
    g.fillRect (0.0f, 0.0f, w, h);
}
} // namespace kestruneamp::nightpanel
