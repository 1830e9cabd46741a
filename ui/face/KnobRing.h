#pragma once

#include "ArtKnob.h"
#include "FaceDrawing.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestruneamp::face
{
// A value arc around an ArtKnob that glows while the knob is touched and for one second after.
// The owner adds it beside the knob in the same parent; it takes no clicks and follows the knob's
// value at 30 Hz, repainting only while its glow moves or the value changes. Message thread.
class KnobRing : public juce::Component, public juce::Timer
{
public:
    // The watched knob (outlives the ring), the arc colour, the centre in the parent, the arc's
    // radius and stroke width.
    KnobRing (ArtKnob& knob, juce::Colour colour, juce::Point<float> centre, float radius, float width);
    ~KnobRing() override;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    juce::Colour colour;
    ArtKnob* knob;
    float radius;
    float width;
    float shownValue = -1.0f; // the knob's value at the last repaint; below 0: not yet read
    float glow = 0.0f, glowTarget = 0.0f, glowVelocity = 0.0f;
    float stiffness = 40.0f, damping = 13.0f;
    double lastActive = 0.0; // ms when the knob stopped being touched
    bool wasActive = false;

private:
    bool knobTouched() const;

    // The halo's outline and the value arc's glow, kept while their shapes stay the same (the
    // blur is most of a paint's cost).
    struct GlowKey
    {
        juce::Point<float> centre;
        float size = -1.0f, value = -1.0f, stroke = 0.0f;
        int blur = 0;
        bool operator== (const GlowKey&) const = default;
    };
    OutlineGlow halo;
    GlowKey haloKey;
    GlowMask arcGlow;
    GlowKey arcKey;
};
} // namespace kestruneamp::face
