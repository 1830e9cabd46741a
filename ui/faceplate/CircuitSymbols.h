#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace kestruneamp
{
// The kinds of part a device's circuit names; 0 is none (such an entry is dropped).
enum CircuitKind : std::int32_t
{
    noCircuitKind = 0,
    tubeKind = 1,
    bjtKind = 2,
    fetKind = 3,
    dspKind = 4,
    diodeKind = 5,
    icKind = 6,
    transformerKind = 7,
    tapeKind = 8
};

// One entry of a device's circuit: a kind and how many of it (1 to 12), in the order the circuit
// text names them.
struct CircuitPart
{
    std::int32_t kind = noCircuitKind;
    std::int32_t count = 1;

    bool operator== (const CircuitPart&) const = default;
};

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
