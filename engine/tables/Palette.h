#pragma once

#include "SharedTables.h"

// The palette by name. Each name binds to the one shared colour while the program loads and never
// changes afterwards, so any thread may read it without a lock.
namespace kestruneamp::theme
{
// The accents of every editor.
inline const juce::Colour& violet = tables::shared().palette.violet;
inline const juce::Colour& lilac = tables::shared().palette.lilac;
inline const juce::Colour& orange = tables::shared().palette.orange;

// The faceplate theme.
inline const juce::Colour& ground = tables::shared().palette.ground;
inline const juce::Colour& panel = tables::shared().palette.panel;
inline const juce::Colour& panel2 = tables::shared().palette.panel2;
inline const juce::Colour& bezel = tables::shared().palette.bezel;
inline const juce::Colour& hair = tables::shared().palette.hair;   // violet at alpha 0x1f
inline const juce::Colour& hair2 = tables::shared().palette.hair2; // violet at alpha 0x3d
inline const juce::Colour& tx = tables::shared().palette.tx;
inline const juce::Colour& txDim = tables::shared().palette.txDim;
inline const juce::Colour& txFaint = tables::shared().palette.txFaint;
inline const juce::Colour& capTop = tables::shared().palette.capTop;
inline const juce::Colour& capBottom = tables::shared().palette.capBottom;
inline const juce::Colour& capTopViolet = tables::shared().palette.capTopViolet;
inline const juce::Colour& capBottomViolet = tables::shared().palette.capBottomViolet;
inline const juce::Colour& spectrum = tables::shared().palette.spectrum;
// Index 0 the low band, 1 the first mid, 2 the second mid, 3 the high band, 4 the third
// parametric band.
inline const std::array<juce::Colour, 5>& eqNode = tables::shared().palette.eqNode;
inline const juce::Colour& driveGreen = tables::shared().palette.driveGreen;
inline const juce::Colour& heatFloor = tables::shared().palette.heatFloor;
inline const juce::Colour& heatGreen = tables::shared().palette.heatGreen;
inline const juce::Colour& heatYellow = tables::shared().palette.heatYellow;
inline const juce::Colour& heatRed = tables::shared().palette.heatRed;
inline const juce::Colour& inTune = tables::shared().palette.inTune;

// The opacity at which a block that is switched off is drawn.
inline constexpr float offAlpha = 0.33f;

// The chart grounds and the compressor graph's grey trace; the chart widgets take them as their
// own `ground` and `traceGrey`.
inline const juce::Colour& compGraphGround = tables::shared().palette.compGraphGround;
inline const juce::Colour& compGraphTraceGrey = tables::shared().palette.compGraphTraceGrey;
inline const juce::Colour& filterCurveGround = tables::shared().palette.filterCurveGround;
inline const juce::Colour& octaveScopeGround = tables::shared().palette.octaveScopeGround;
} // namespace kestruneamp::theme

// The console kit's inks.
namespace kestruneamp::face
{
inline const juce::Colour& note = tables::shared().palette.note;
inline const juce::Colour& inTune = tables::shared().palette.faceInTune;
inline const juce::Colour& keyText = tables::shared().palette.keyText;
inline const juce::Colour& keyTextSoft = tables::shared().palette.keyTextSoft;
inline const juce::Colour& keyTextDim = tables::shared().palette.keyTextDim;
inline const juce::Colour& labelLilac = tables::shared().palette.labelLilac;
} // namespace kestruneamp::face
