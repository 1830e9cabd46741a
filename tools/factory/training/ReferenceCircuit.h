#pragma once

#include "DeviceSpecs.h"

#include "chain/CookbookBiquad.h"

#include <vector>

namespace kestruneamp::factory
{
// One cookbook section of a reference circuit.
struct CircuitSection
{
    CookbookShape shape;
    double hz;
    double q;
    double gainDb = 0.0;
};

// How a reference circuit bends the signal after its drive gain.
enum class Shaper
{
    soft,       // tanh, symmetrical: odd harmonics, gently
    asymmetric, // tanh around a bias point: even and odd harmonics
    hard        // a sharper knee around a bias point, as a transistor fuzz
};

// A device voice's circuit: input shaping, a drive gain that follows the gain control, a
// waveshaper, and a tone stack of cookbook sections after it.
struct CircuitDesign
{
    std::vector<CircuitSection> input;
    double driveDbAtZero = 0.0; // drive at gain position 0 ...
    double driveDbAtFull = 0.0; // ... and at the full sweep, in dB, linear in the position between
    Shaper shaper = Shaper::soft;
    double bias = 0.0;
    double makeup = 1.0; // the output is divided by drive^makeup (1: unity small-signal gain)
    std::vector<CircuitSection> toneStack;
    double outputDb = 0.0;
};

const CircuitDesign& circuitDesign (const DeviceSpec& device);

// Runs the circuit at gainPosition over input at 48 kHz, from rest.
std::vector<float> runCircuit (const CircuitDesign& design, int gainPosition, const std::vector<float>& input);
} // namespace kestruneamp::factory
