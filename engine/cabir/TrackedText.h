#pragma once

#include <juce_graphics/juce_graphics.h>

namespace cabir
{
// Letter-spaced text on the framework's graphics, the cabinet look's default text routines.
// Tracking is an extra advance between neighbouring characters in units of the font height
// (0 = the font's own spacing); the last character gets none after it. The text is laid out as
// one line, never truncated.

// The width of the text: its natural one-line width plus the tracking between its characters;
// 0 for an empty text.
float trackedTextWidth (const juce::String& text, const juce::Font& font, float tracking);

// Draws the text in the graphics' current colour, placed in the area by the justification
// (horizontal centring wins over right alignment, top over bottom); text wider than the area
// overflows it on the side the justification gives. Whitespace draws nothing but keeps its room.
void drawTrackedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font, float tracking,
                      juce::Justification justification);
} // namespace cabir
