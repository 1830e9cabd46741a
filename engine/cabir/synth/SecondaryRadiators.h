#pragma once

#include <complex>
#include <cstdint>

namespace cabir::synth
{
struct BoxResponses;
struct RenderContext;

// The terms of a bin that are not the cones, each a point source heard by the microphone through
// its pattern and delayed along its path, with the floor's image doubling every source except the
// edges. They add onto p, the cones' sum already scaled by the apex distance d0, in the order
// port, open back, horn, edges. coil is the voice coil's response at the bin.

void addPortTerms (const RenderContext& context, double f, const BoxResponses& box, std::complex<double> coil, std::complex<double>& p);

// The open back's rear sources, the wall's images of them and, with a room, their room images;
// returns sum |Sr_j|^2, the rear room sources' share of the room's source strength.
// rearImageSums, when given, holds every driver's imageSum of its rear images at f.
double addOpenBackTerms (const RenderContext& context, double f, double ka, const BoxResponses& box, std::complex<double> coil,
                         const std::complex<double>* rearImageSums, std::complex<double>& p);

void addHornTerms (const RenderContext& context, double f, std::complex<double>& p);

// The four baffle edges re-radiate the first driver's sound inverted.
void addEdgeTerms (const RenderContext& context, double f, const BoxResponses& box, std::complex<double> coil, std::complex<double>& p);
} // namespace cabir::synth
