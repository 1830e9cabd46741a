#include "NightPanel.h"

#include <algorithm>
#include <cmath>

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
juce::Path PanelGround::draw (juce::Graphics& g, float w, float h, bool glow)
{
    auto shape = fillPanel (g, w, h);
    if (! glow)
        return shape;
    // The glow is opaque: kept without alpha, it is copied into the panel's clip, not blended.
    const float scale = std::clamp (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f, 4.0f);
    if (w != drawnWidth || h != drawnHeight || scale != drawnScale || ! image.isValid())
    {
        const int pw = static_cast<int> (std::ceil (w * scale)), ph = static_cast<int> (std::ceil (h * scale));
        drawnWidth = w;
        drawnHeight = h;
        drawnScale = scale;
        image = {};
        if (pw < 1 || ph < 1)
            return shape;
        image = juce::Image (juce::Image::RGB, pw, ph, false, juce::SoftwareImageType());
        juce::Graphics ig (image);
        ig.addTransform (juce::AffineTransform::scale (scale));
        fillGlow (ig, w, h);
    }
    if (image.isValid())
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (shape);
        if (scale == 1.0f)
            g.drawImageAt (image, 0, 0);
        else
            g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale));
    }
    return shape;
}
} // namespace kestruneamp::nightpanel
