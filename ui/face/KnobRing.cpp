#include "KnobRing.h"

#include "FaceClock.h"
#include "FaceDrawing.h"
#include "kit/Spring.h"
#include "tables/Palette.h"

#include <cmath>

namespace kestruneamp::face
{
KnobRing::KnobRing (ArtKnob& watched, juce::Colour arcColour, juce::Point<float> centre, float arcRadius, float arcWidth)
    : colour (arcColour), knob (&watched), radius (arcRadius), width (arcWidth)
{
    setInterceptsMouseClicks (false, false);
    const auto half = radius + width + 8.0f;
    const auto left = static_cast<int> (std::floor (centre.x - half));
    const auto top = static_cast<int> (std::floor (centre.y - half));
    setBounds (left, top, static_cast<int> (std::ceil (centre.x + half)) - left,
               static_cast<int> (std::ceil (centre.y + half)) - top);
    repaint();
    startTimerHz (30);
}

KnobRing::~KnobRing()
{
    stopTimer();
}

bool KnobRing::knobTouched() const
{
    // A hovering mouse or pen counts; a touch only while it presses.
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.getComponentUnderMouse() == knob && (! source.isTouch() || source.isDragging()))
            return true;
    return false;
}

void KnobRing::timerCallback()
{
    const auto active = knobTouched();
    const auto now = faceMilliseconds();
    if (wasActive && ! active)
        lastActive = now;
    wasActive = active;
    glowTarget = active || now - lastActive < 1000.0 ? 1.0f : 0.0f;

    const auto settled = stepSpring (glow, glowVelocity, glowTarget, stiffness, damping, 1.0f / 30.0f);
    if (settled && std::abs (knob->value - shownValue) <= 1.0e-4f)
        return;
    shownValue = knob->value;
    repaint();
}

void KnobRing::paint (juce::Graphics& g)
{
    if (shownValue < 0.0f)
        shownValue = knob->value;
    const auto gl = juce::jlimit (0.0f, 1.0f, glow);
    const auto c = getLocalBounds().toFloat().getCentre();

    if (gl > 0.01f)
    {
        const auto d = 0.92f * static_cast<float> (knob->getWidth());
        if (const GlowKey key { c, d }; ! (key == haloKey))
        {
            juce::Path circle;
            circle.addEllipse (c.x - d / 2.0f, c.y - d / 2.0f, d, d);
            halo = makeOutlineGlow (circle);
            haloKey = key;
        }
        strokeOutline (g, halo, theme::orange.withAlpha (0.8f * gl));
    }

    g.setColour (colour.interpolatedWith (juce::Colour (0xff05090bu), 0.62f));
    juce::Path track;
    track.addEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);
    g.strokePath (track, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    juce::Path arc;
    arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, juce::degreesToRadians (-135.0f),
                       juce::degreesToRadians (std::min (1.0f, shownValue) * 270.0f - 135.0f), true);
    juce::Path lit;
    juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (lit, arc);
    const auto glowRadius = nearest (4.0f * gl + 3.0f);
    if (const GlowKey key { c, radius, shownValue, width, glowRadius }; ! (key == arcKey))
    {
        arcGlow = makeGlowMask (lit, glowRadius);
        arcKey = key;
    }
    drawGlowMask (g, arcGlow, colour.withAlpha (0.4f * gl + 0.35f));
    g.setColour (colour.withAlpha (0.3f * gl + 0.7f));
    g.fillPath (lit);
}
} // namespace kestruneamp::face
