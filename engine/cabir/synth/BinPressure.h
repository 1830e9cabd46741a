#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>

namespace cabir::synth
{
struct BoxResponses;
struct RenderContext;

// The complex pressure at the microphone for bin k (f = k * sampleRate / n), every term written
// out as its formula, in the order the terms are summed: cones with their breakup modes, caps,
// floor images and room images, then port, open back, horn, edges, tails and the microphone's
// filters. Stores the value in context.spectrum[k] and returns it. The render's own bins take a
// faster road to the same values (blockPressure); this is their reference.
std::complex<double> binPressure (RenderContext& context, std::uint32_t k);

// The dust caps' own top: a point source at the driver's apex and its floor image.
std::complex<double> capTerms (const RenderContext& context, std::size_t driver, double f, std::complex<double> capTop);

// The rest of a bin once the cones' sum p is known (before its scaling by the apex distance):
// port, open back, horn, edges, tails and the microphone's filters. ka is the cone's effective ka,
// roomSources the sum S of the drivers' room sources; rearImageSums, when given, the imageSum of
// every driver's rear room images at this bin.
std::complex<double> finishPressure (const RenderContext& context, std::uint32_t k, double f, double ka, const BoxResponses& box,
                                     std::complex<double> coil, std::complex<double> roomSources, std::complex<double> p,
                                     const std::complex<double>* rearImageSums);
} // namespace cabir::synth
