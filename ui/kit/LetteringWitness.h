#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kestruneamp
{
// A drawing context that is told of the words set on it: the lettering routines hand it each text,
// its font and the box the text was given, in the context's current coordinates, before they draw
// it. The screen's and the software renderer's contexts are no such context; a context that
// checks a face's layout is, and measures every word against its box and its neighbours.
class LetteringWitness
{
public:
    virtual ~LetteringWitness() = default;
    virtual void textSet (const juce::String& text, const juce::Font& font, juce::Rectangle<float> box,
                          juce::Justification justification) = 0;
};

// Tells the graphics' context of a text about to be drawn in the box, when the context is a witness.
void witnessText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> box,
                  juce::Justification justification);
} // namespace kestruneamp
