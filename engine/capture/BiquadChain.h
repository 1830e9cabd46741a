#pragma once

#include "capture/BandMailbox.h"

#include <array>
#include <cstdint>

namespace wendmark::rigplayer
{
// A rig unit's high-pass or low-pass: a Butterworth filter of order 1 to 8 as up to four
// sections, run in double precision on the audio thread before the models ("pre", place 1) or
// after everything else ("post", place 2).
struct BiquadChain
{
    static constexpr int maxSections = 4;

    std::array<Biquad, maxSections> sections {};
    std::int32_t count = 0;                                                 // 0: the filter is off
    std::int32_t place = 0;                                                 // the placement in effect; 0 while count is 0
    std::array<std::array<std::array<double, 2>, 2>, maxSections> state {}; // per section and channel

    void clearState() noexcept { state = {}; }
    // Transposed direct form II over n samples of one channel (0 or 1), in place; a state that
    // is not finite is dropped every 64 samples.
    void run (int channel, float* samples, int n) noexcept;
};

// The Butterworth sections of a high-pass or low-pass of the given order and corner: second-order
// sections by the bilinear transform with a prewarped corner, and the shared first-order one
// (chain/BiquadDesign.h) for an odd order. Off (count 0) for a rate or corner not above 0, an
// order outside 1..8 and a low-pass at or above 0.45 of the rate; a high-pass above it is
// designed at 0.45 of the rate. The pairs stay in the transform's own terms, e = tan(pi f / rate)
// and one pole angle each, not the cookbook's Q form: the same poles from one tangent, as the
// audio thread redesigns them.
void designButterworth (BiquadChain& chain, bool highPass, int order, double hz, double fs) noexcept;
} // namespace wendmark::rigplayer
