#pragma once

#include <juce_graphics/juce_graphics.h>

// The console editions' shipped dashboards: 1672 × 941 pictures of the whole console face, framed
// glass (see-through) above, the panel below with a seat for every control where the edition's
// editor stands it.
namespace kestruneamp::editionart
{
// Edition D's, the walker's observatory. It is laid out for the edition's amp picture, which swaps
// two of its panels, enlarges the drive's seat from a smaller one and builds slots and covers from
// pieces of it: the face the picture paints shows every seat in place.
juce::Image cindralDashboard();

// Edition D's still for its glass (1672 × 525), shown where no live scene runs: the walker's
// glowing forest at dusk.
juce::Image cindralStill();

// Edition C's, the sea hull.
juce::Image marluneDashboard();

// Edition B's, the rover's cabin, by day or by night (`dark`); its world blends the two as the
// light falls, and colours the dial's needle after each one's hub.
juce::Image quorvaleDashboard (bool dark);
} // namespace kestruneamp::editionart
