#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kestruneamp
{
// Letter-spaced lettering on one line. Tracking is a fraction of the font height: neighbouring
// glyphs stand tracking × height pixels further apart than the font sets them. Spaces are glyphs
// too, so a space widens its gap by one step. Text is never clipped or shortened; callers that must
// fit a label shorten it themselves. Message thread (paint and layout code).

// The width of the text in the font with the tracking; 0 for a text that lays out no glyph.
float trackedTextWidth (const juce::String& text, const juce::Font& font, float tracking);

// Draws the text in the current colour or fill, placed in the area by the justification flags
// (horizontally centred before right before left; top, bottom, else vertically centred on the
// baseline between ascent and descent). Text wider than the area overflows it.
void drawTrackedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, int justification,
                      juce::Rectangle<float> area, float tracking);
} // namespace kestruneamp
