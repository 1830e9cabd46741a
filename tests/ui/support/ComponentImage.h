#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune::testing
{
// The component and its children painted by the software renderer into a new ARGB image of the
// component's size times the scale, as the screen would show them; no window or display needed.
juce::Image paintComponent (juce::Component& component, float scale = 1.0f);

// An image of the size cleared to transparent black, for painting routines directly.
juce::Image blankImage (int width, int height);
} // namespace kestrune::testing
