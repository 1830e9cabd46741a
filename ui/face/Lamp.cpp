#include "Lamp.h"

#include "FaceClock.h"
#include "FaceDrawing.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::face
{
Lamp::Lamp (const juce::Image* art, std::function<float()> brightness, double holdMs, double fadeMs)
    : picture (art), source (std::move (brightness)), hold (holdMs), fade (std::max (fadeMs, 1.0))
{
    setInterceptsMouseClicks (false, false);
    startTimerHz (30);
}

Lamp::~Lamp()
{
    stopTimer();
}

void Lamp::timerCallback()
{
    const auto v = juce::jlimit (0.0f, 1.0f, source ? source() : 0.0f);
    const auto now = faceMilliseconds();
    auto elapsed = 0.0;
    if (v >= peak)
    {
        peak = v;
        peakTime = now;
    }
    else
    {
        elapsed = now - peakTime;
        if (elapsed > hold + fade)
        {
            peak = v;
            peakTime = now;
            elapsed = 0.0;
        }
    }
    auto c = peak;
    if (elapsed > hold)
        c *= static_cast<float> (std::max (0.0, 1.0 - (elapsed - hold) / fade));
    const auto d = std::max (c, v);
    if (std::abs (d - shown) > 0.01f || ((d == 0.0f) != (shown == 0.0f)))
    {
        shown = d;
        repaint();
    }
}

void Lamp::paint (juce::Graphics& g)
{
    if (picture != nullptr && picture->isValid())
    {
        if (shown <= 0.0f)
            return;
        g.setOpacity (shown);
        g.drawImage (*picture, getLocalBounds().toFloat());
        return;
    }
    if (size <= 0.0f)
        return;
    const auto c = getLocalBounds().toFloat().getCentre();
    const auto circle = [c] (float diameter) { return juce::Rectangle<float> (diameter, diameter).withCentre (c); };
    g.setColour (juce::Colour (0xff070709u));
    g.fillEllipse (circle (size));
    g.setColour (juce::Colour (0x29ffffffu));
    g.drawEllipse (circle (std::max (size - 1.2f, 0.0f)), 0.9f);
    if (shown > 0.0f)
    {
        juce::Path light;
        light.addEllipse (circle (std::max (size - 0.24f * size, 0.0f)));
        glowAround (g, light, colour.withAlpha (shown), std::max (1, nearest (0.9f * size)));
        g.setColour (colour.withAlpha (shown));
        g.fillPath (light);
    }
}
} // namespace kestruneamp::face
