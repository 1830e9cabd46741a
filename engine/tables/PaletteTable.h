#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace kestruneamp::tables
{
// The named colours every editor paints with, written 0xAARRGGBB. Entries with equal values stay
// entries of their own, so that one can change without dragging the others along. A colour at
// another alpha is computed where it is drawn. Readers find them through Palette.h.
struct Palette
{
    // The accents, shared by the faceplate and the console.
    const juce::Colour violet { 0xff9778ffu };
    const juce::Colour lilac { 0xffb9a6ffu };
    const juce::Colour orange { 0xffff8a3du };

    // The faceplate theme.
    const juce::Colour ground { 0xff08080du };
    const juce::Colour panel { 0xff111119u };
    const juce::Colour panel2 { 0xff15151fu };
    const juce::Colour bezel { 0xff050509u };
    const juce::Colour hair = violet.withAlpha (static_cast<juce::uint8> (0x1f));
    const juce::Colour hair2 = violet.withAlpha (static_cast<juce::uint8> (0x3d));
    const juce::Colour tx { 0xffece9f6u };
    const juce::Colour txDim { 0xffa6a2bdu };
    const juce::Colour txFaint { 0xff6f6b86u };
    const juce::Colour capTop { 0xff1b1620u };
    const juce::Colour capBottom { 0xff120e17u };
    const juce::Colour capTopViolet { 0xff181420u };
    const juce::Colour capBottomViolet { 0xff111019u };
    const juce::Colour spectrum { 0xff7f93b5u };
    // The EQ curve's bands: low, first mid, second mid, high, third parametric.
    const std::array<juce::Colour, 5> eqNode { juce::Colour (0xff5ec8ffu), juce::Colour (0xff62d2a2u),
                                               juce::Colour (0xffb388ffu), juce::Colour (0xfff06292u),
                                               juce::Colour (0xff4dd0e1u) };
    const juce::Colour driveGreen { 0xff4fae6au };
    const juce::Colour heatFloor { 0xff443a7du };
    const juce::Colour heatGreen { 0xff5fc97au };
    const juce::Colour heatYellow { 0xffe9c94cu };
    const juce::Colour heatRed { 0xffff4646u };
    const juce::Colour inTune { 0xff5fc97au };

    // The console kit's inks.
    const juce::Colour note { 0xffece9f6u };
    const juce::Colour faceInTune { 0xff5fc97au };
    const juce::Colour keyText { 0xffece9f6u };
    const juce::Colour keyTextSoft { 0xd9c9b8f5u };
    const juce::Colour keyTextDim { 0x73c9b8f5u };
    const juce::Colour labelLilac { 0xffc9b8f5u };

    // The grounds of the compressor graph, the envelope-filter curve and the octave scope, and
    // the compressor graph's grey trace.
    const juce::Colour compGraphGround { 0xff121218u };
    const juce::Colour compGraphTraceGrey { 0xff8e8e9cu };
    const juce::Colour filterCurveGround { 0xff121218u };
    const juce::Colour octaveScopeGround { 0xff121218u };
};
} // namespace kestruneamp::tables
