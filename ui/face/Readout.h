#pragma once

#include "FaceLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The edition widgets the console editions place on their amp pictures, with the lettering they
// share. Their owners fill their fields and callbacks; their colours come from an Ink.
namespace kestruneamp::cindral
{
// A word in the app font at the height with extra kerning 0.04, centred in the box at `position`
// of `size`: first in the ink's below colour one unit lower (when it has alpha; its alpha scaled by
// the colour's), then in the colour, both with the ink's weight.
void drawLettering (juce::Graphics& g, const face::Ink& ink, const juce::String& text, juce::Colour colour,
                    juce::Point<float> position, juce::Point<float> size, float height);

// A line of lettering, centred or left-aligned; a text wider than the readout is squeezed to fit,
// never clipped. It only shows: presses pass through to what lies beneath. Message thread.
class Readout : public juce::Component
{
public:
    Readout() { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics&) override;

    juce::Colour colour;
    bool alignLeft = false;
    face::Ink ink;
    float height = 0.0f;
    juce::String text;
};
} // namespace kestruneamp::cindral
