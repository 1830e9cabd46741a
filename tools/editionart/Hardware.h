#pragma once

#include <juce_graphics/juce_graphics.h>

// The console editions' knob, cap and emblem pictures. The console scales a knob picture by its
// opaque disc onto the knob and draws the pointer itself; a cap picture is drawn squashed to a
// thin bar across its fader.
namespace kestruneamp::editionart
{
// The metal of one edition's knobs.
struct KnobFinish
{
    juce::Colour skirt; // the knurled skirt
    juce::Colour cap;   // the spun top
    juce::Colour light; // the light the chamfer and the sheen catch
};

// A knob seen from above, `side` pixels square: an opaque disc filling the square but for one
// pixel, its corners transparent; a knurled skirt, a lit chamfer and a spun cap with its sheen.
juce::Image knob (int side, const KnobFinish& finish);

// The faders' and plates' cap, 64 × 32: an opaque rounded bar (2, 2, 60, 28) with a lit top, a
// shaded foot and an index line across its middle, on a transparent margin.
juce::Image faderCap (juce::Colour body, juce::Colour index);

// The edition's emblem drawing (SVG text): the maker's V in a roundel carrying the edition's own
// motif (0: the rover's ringed planet, 1: the sea's waves, 2: the walker's dome and star), in the
// tint and a darker second tone.
juce::String markSvg (int motif, juce::Colour tint);
} // namespace kestruneamp::editionart
