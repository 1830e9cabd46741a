#pragma once

#include <complex>
#include <cstdint>
#include <vector>

namespace cabir::synth
{
struct RenderContext;

// The room's diffuse tail for one wall absorption: seeded noise in the microphone's 25 cm place,
// growing in from the first reflection and decaying by Sabine, levelled against the direct sound
// through the room constant; n spectrum values.
std::vector<std::complex<double>> roomTailSpectrum (const RenderContext& context, double absorption);

// A box tail: seeded noise of the box's size and driver count (XOR hash) decaying over decayMs,
// faded in from 1 to 6 ms, of unit energy; n spectrum values.
std::vector<std::complex<double>> noiseTailSpectrum (const RenderContext& context, std::uint32_t hash, double decayMs);

// The tails' terms of one bin, after the edges: the top and box tails follow the magnitude of
// everything summed so far; the room's diffuse term follows the room sources' strength
// sqrt (|S|^2 + sum |Sr_j|^2) through the piston's radiation and the microphone's diffuse-field
// response.
void addTailTerms (const RenderContext& context, std::uint32_t k, double f, double ka, double roomSourceStrength,
                   std::complex<double>& p);
} // namespace cabir::synth
