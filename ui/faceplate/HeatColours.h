#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kestruneamp
{
// The heat gradient: blue at 0, the violet accent at 0.45, the orange accent at 0.8, red at 1. It
// tells how hot a voicing, a device or a knob's value is. Built once per process under a
// thread-safe one-time initialisation and kept until the process exits.
const juce::ColourGradient& buildHeatGradient();

// The gradient's colour at the position, clamped to [0, 1].
juce::Colour heatGradientColour (float position);

// The colour of a heat level: levels 0 to 4 (clamped) take the gradient at 0, 0.25, 0.5, 0.75, 1.
juce::Colour heatColour (int level);
} // namespace kestruneamp
