#pragma once

#include "capture/BandMailbox.h"

#include <array>
#include <cstdint>

namespace wendmark::rigplayer
{
// The live EQ bands of one placement of a unit's tone sections, on the audio thread. A new band
// set arrives through the placement's mailbox; a band whose coefficients change glides to them
// over its settling time (64 to 2048 samples at 48 kHz), from wherever its last glide stopped, so
// a control turned quickly never jumps a coefficient set. Every 64 samples the states are cleaned
// of non-finite and denormal-range values.
class BandRunner
{
public:
    using Coefficients = std::array<double, 5>; // b0, b1, b2, a1, a2

    struct Band
    {
        Coefficients current {}; // in effect at the end of the last chunk
        Coefficients from {};
        Coefficients to {};
        std::int32_t rampPos = 0;
        std::int32_t rampLen = 0;
        std::array<std::array<float, 2>, 2> state {}; // per channel
    };

    // Preparation: the glide lengths for the rate, and no bands.
    void prepare (double sampleRate) noexcept;
    // States, glides and the cleaning cycle back to rest; the live set stays.
    void reset() noexcept;
    void clearChannel (int channel) noexcept;

    // Takes the newest set posted to the mailbox, if any: bands beyond the live count start at
    // once from rest, the others glide to their new coefficients.
    void takeFrom (BandMailbox& mailbox) noexcept;
    // Runs the live bands over n samples of 1 or 2 channels in place.
    void run (float* const* channels, int numChannels, int n) noexcept;

    // The settling time of a section's slowest pole in samples: 60 dB of decay, Lmax for an
    // unstable or marginal pole.
    static double settlingSamples (const Coefficients& c, double longest) noexcept;

    const BandSet& liveSet() const noexcept { return live; }
    const Band& band (int index) const noexcept { return bands[static_cast<std::size_t> (index)]; }
    std::int32_t cyclePosition() const noexcept { return cycle; }
    std::int32_t shortestGlide() const noexcept { return shortest; }
    std::int32_t longestGlide() const noexcept { return longest; }

    static constexpr int cleaningCycle = 64;

private:
    void detectChanges() noexcept;
    void runPiece (float* const* channels, int numChannels, int offset, int length) noexcept;
    void clean (bool denormalsToo) noexcept;

    BandSet live;
    std::array<Band, BandSet::maxBands> bands {};
    std::int32_t cycle = 0;
    std::int32_t shortest = 64;
    std::int32_t longest = 2048;
};
} // namespace wendmark::rigplayer
