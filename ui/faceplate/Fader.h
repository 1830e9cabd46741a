#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kestruneamp
{
// Draws a vertical fader in the area: a dark track with its outline, the fill from the bottom up to
// the cap, five marks and the cap at the proportion (0 at the bottom, 1 at the top; clamped). The
// cap is outlined in the accent while the fader is active (dragged or under the mouse). Shared by
// the knob's fader form and the parameter rails.
void drawFader (juce::Graphics& g, juce::Colour accent, bool active, juce::Rectangle<float> area, float proportion);
} // namespace kestruneamp
