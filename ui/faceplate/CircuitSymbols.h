#pragma once

#include "processor/DeviceTexts.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace kestruneamp
{
// A circuit symbol: our own line art, up to three stroked outlines designed in a 100 x 100 box.
struct CircuitSymbol
{
    const char* name = "";
    juce::Colour colour;
    std::array<juce::Path, 3> outlines;
};

// The eight symbols in kind order (kind 1 at index 0), read from their SVG path data once, on the
// first call, and kept until the process ends. An outline whose data does not read as exactly one
// path stays empty. Message thread (paint code).
const std::array<CircuitSymbol, 8>& circuitSymbols();

// The symbol of a kind, or null for a kind outside 1..8.
const CircuitSymbol* circuitSymbolOf (std::int32_t kind);

// Strokes the named symbol centred in the box, its design box scaled to the box's smaller side;
// nothing for a name the table lacks.
void drawCircuitSymbol (juce::Graphics& g, const juce::String& name, juce::Colour colour, juce::Rectangle<float> box);
} // namespace kestruneamp
