#pragma once

#include "kit/Spring.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace kestruneamp::face
{
// The maker's emblem as a live spot on the console face: the emblem itself is part of the painted
// picture; this widget draws only its hover light (a glow picture in the tint, or a soft mask
// highlight without one) and reports clicks inside its outline. `render` also hands the glowing
// emblem picture to the web export. Message thread.
class Emblem : public juce::Component, public juce::Timer
{
public:
    // The outline polygon and the area the emblem is drawn in, both in the parent's coordinates.
    // The owner sets bounds that cover the outline.
    Emblem (const std::vector<juce::Point<float>>& outline, juce::Rectangle<float> area);
    ~Emblem() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

    // Stores the tint and drops the rendered picture.
    void setTint (juce::Colour colour);
    // The glowing emblem at a pixel scale, cached while the scale stays within 0.001; invalid for
    // a transparent tint or without a mask.
    juce::Image render (float scale);

    std::function<void()> onClick;
    juce::Path hitPath;          // closed polygon, parent's coordinates
    juce::Rectangle<float> area; // where the emblem is drawn, parent's coordinates
    Spring glow { 0.0f, 0.0f, 0.0f, 220.0f, 30.0f };
    juce::Colour tint;
    juce::Image rendered;
    float renderedScale = 0.0f;
};

// The colours of the engraved emblem the editions' pictures paint.
struct EmblemStyle
{
    juce::Colour top;
    juce::Colour bottom;
    float shadowAlpha = 0.0f;
    float highlightAlpha = 0.0f;
    juce::Colour highlight;
};

// The emblem artwork as a brightness mask (a single-channel picture, white parts opaque) of the
// size times the scale in pixels, shared process-wide and rebuilt only when the scale (by 0.001 or
// more), the position or the size change; invalid below one pixel or when the artwork is missing.
juce::Image emblemMask (float scale, juce::Point<float> position, juce::Point<float> size);

// The engraved emblem at `position` of `size`: a shadow, a highlight and a body in a vertical
// gradient, offset by 1.6 physical pixels; nothing without a mask.
void drawEmblem (juce::Graphics& g, const EmblemStyle& style, juce::Point<float> position, juce::Point<float> size, float scale);
} // namespace kestruneamp::face
