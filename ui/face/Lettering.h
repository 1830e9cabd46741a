#pragma once

#include "FaceLayout.h"

#include <juce_graphics/juce_graphics.h>

// The lettering of the console face: the keys' captions, outlined (bolder) text, kerned and
// engraved words in the app font. Message thread (paint code).
namespace kestruneamp::face
{
// The app font at the height with an extra kerning factor.
juce::Font kernedFont (float height, float kerning);

// A key's word: upper-cased, in the app font at the height with extra kerning 0.08, placed by the
// justification flags, an ellipsis replacing what does not fit.
void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Colour colour,
                  int justification, float height);

// The text on one line in the font, centred both ways in the area and cut at its width without an
// ellipsis, in the current colour; with a weight above 0 its glyph outlines are filled and then
// stroked that thick (curved joints, rounded ends).
void drawOutlinedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                       float weight);

// A soft shadow in the colour round the glyphs of the text as drawOutlinedText lays them out: the
// glyphs grown by 4 units and blurred over 2 more, so that light lettering reads on any ground.
void drawHalo (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area, juce::Colour colour);

// The text upper-cased in the colour, in the app font at the height with the extra kerning,
// centred in the box at `position` of `size` (drawOutlinedText with the weight).
void drawKernedText (juce::Graphics& g, const juce::String& text, juce::Colour colour, juce::Point<float> position,
                     juce::Point<float> size, float height, float kerning, float weight);

// Engraved lettering: the ink's above colour one unit higher and its below colour one unit lower
// (each when it has alpha, its alpha scaled by the colour's), then the text in the colour; every
// pass with the ink's weight.
void drawEngraved (const Ink& ink, juce::Graphics& g, const juce::String& text, juce::Colour colour, juce::Point<float> position,
                   juce::Point<float> size, float height, float kerning);
} // namespace kestruneamp::face
