#pragma once

#include "Cab.h"
#include "Vec3.h"

#include <complex>

namespace cabir::synth
{
// A microphone: where it is and the unit vector it looks along.
struct Microphone
{
    Vec3 pos;
    Vec3 axis;
};

// The microphone's response to sound from mic.pos + toSource at frequency f: its cardioid or
// figure-8 pattern with the proximity effect, and a cardioid's top lost off its axis.
std::complex<double> heard (const Cab& cab, const Microphone& mic, const Vec3& toSource, double f);

// The cardioid's off-axis weight for the cosine c of the angle to its axis: 0 on the axis, 4 at
// 90 degrees and 6 at 180.
double offAxisWeight (double c);

// How much of the off-axis loss applies at f: 0 up to 1 kHz, 1 from offAxisHz on.
double offAxisShare (const Cab& cab, double f);
} // namespace cabir::synth
