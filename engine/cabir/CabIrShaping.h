#pragma once

#include <cstdint>

namespace kestruneamp
{
// How the user shapes the cabinet's impulse response before it is levelled: a shorter length with
// a fade at the cut, cut filters at both ends and the polarity. The selection sync reads it from
// the cabinet parameters; the bass chain never trims or filters, it only inverts.
struct CabIrShaping
{
    bool trimOn = false;
    float trim = 1.0f; // fraction of the length kept
    bool highPassOn = false;
    float highPassHz = 80.0f;
    std::int32_t highPassSlope = 12; // dB per octave
    bool lowPassOn = false;
    float lowPassHz = 7000.0f;
    std::int32_t lowPassSlope = 12;
    bool invert = false;

    // Floats compare as approximately equal (within the smallest normal float, or 1.1920929e-7
    // relative), so a knob that only jitters does not rebuild the response.
    bool sameAs (const CabIrShaping& other) const noexcept;
};
} // namespace kestruneamp
