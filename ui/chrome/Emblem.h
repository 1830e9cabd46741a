#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kestruneamp
{
// The product emblem: a dark disc with an accent ring (lighter when lit), an inner ring, four
// chevrons pointing inwards and an orange centre dot, centred at (cx, cy) with the given diameter.
// The name plate and the about panel draw it.
void drawEmblem (juce::Graphics& g, bool lit, float cx, float cy, float diameter);

// A colour with each colour byte c moved towards white: 255 - (255 - c) × keep, rounded.
juce::Colour lightened (juce::Colour colour, float keep);
} // namespace kestruneamp
