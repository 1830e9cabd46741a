#pragma once

#include <complex>
#include <cstdint>
#include <vector>

namespace cabir::synth
{
struct Cab;
struct RenderContext;

// The box's responses at one frequency, by which the model multiplies every cone's radiation.
struct BoxResponses
{
    std::complex<double> alignment;    // W: the cone's motion in its box against its free motion
    std::complex<double> port;         // Wp: the port's output against the cone; 0 unless ported
    std::complex<double> backTransfer; // V: through the open back's air column; 0 unless open
    std::complex<double> body;         // Ub: cavity and panel modes, body equaliser, box echo
    double baffleStep = 1.0;           // G_bs
    std::complex<double> coneEnvelope; // E_w: the cone's knee and the cliff past it
    std::complex<double> capTop;       // C_top; 0 without a cap top
};

// W and Wp: sealed, ported, open or half back, with the open back's air load on the cone.
void alignmentResponse (const Cab& cab, double f, BoxResponses& box);

// Ub: the body response.
std::complex<double> bodyResponse (const RenderContext& context, double f);

// The box echo's factor on the body response, 1 / (1 - E); 1 without an echo.
std::complex<double> boxEcho (const Cab& cab, double f);

// G_bs: the baffle step, fading out above its frequency.
double baffleStepGain (const RenderContext& context, double f);

BoxResponses boxResponses (const RenderContext& context, double f);

// The voice coil's minimum-phase response for the n bins of a transform: its magnitude falls
// 3 dB per octave above coilCornerHz; all ones without a corner.
std::vector<std::complex<double>> coilResponse (const Cab& cab, std::uint32_t n);
} // namespace cabir::synth
