#pragma once

#include "Cab.h"

#include <cstdint>
#include <vector>

namespace cabir::synth
{
// How a render evaluates its bins. Tests choose the task count and the reference road.
struct RenderOptions
{
    std::int32_t tasks = 0;     // 0: binTaskCount()
    bool referenceBins = false; // every bin through binPressure, the formulas as written
};

// The physical model: the impulse response of one cabinet heard by one microphone, at the
// record's sample rate, its first sample at the time origin, cut to lengthMs and faded over
// tailFadeMs; not normalised. n (a power of two, at least 4) is the transform size, doubled with
// a room until the room's tail fits when it is above 8192; the third argument is not used. No
// drivers give n zeros. The same record gives the same response bit for bit, whatever the task
// count. Allocates; runs off the audio and message threads, for several records at once if need be.
std::vector<double> render (const Cab& cab, std::uint32_t n, std::uint32_t unused = 0);
std::vector<double> render (const Cab& cab, std::uint32_t n, const RenderOptions& options);
} // namespace cabir::synth
