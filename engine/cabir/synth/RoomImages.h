#pragma once

#include "Vec3.h"

#include <complex>
#include <cstdint>
#include <vector>

namespace cabir::synth
{
struct Cab;
struct RenderContext;

// One mirror image of a source in the room's walls.
struct ImageSource
{
    double x = 0.0, y = 0.0, z = 0.0;
    double facing = 1.0;        // +1 or -1: the direction (+z or -z) it radiates in
    std::int32_t wallCount = 0; // reflections off walls other than the floor
    std::int32_t floorCount = 0;
};

// The first- and second-order images of a source in the room around the box (23 of them): the
// single floor reflection is left out, the model's floor image gives it.
std::vector<ImageSource> roomImages (const Cab& cab, double floorY, const Vec3& source, double facing);

// 2 J1(x) / x, the directivity of a piston of ka = x; 1 near 0.
double pistonDirectivity (double x);

// The images of one source heard at the microphone at frequency f, for the cone's effective ka;
// the model multiplies the sum by the source's strength.
std::complex<double> imageSum (const RenderContext& context, const std::vector<ImageSource>& images, double ka, double f);
} // namespace cabir::synth
