#pragma once

#include <cstdint>

namespace wendmark::nam
{
// The neural stage: plays one neural capture on one or two channels, converting the host rate to
// the model rate and back when they differ.
//
// Seam: this holds the stage's rate rules, which the rig player's delay table also reads; the
// stage itself (model slots, their hand-over to the audio thread, process) is added by the neural
// stage's own work.
class NamStage
{
public:
    // How a model rate meets a host rate.
    struct RateMatch
    {
        double modelRate = 48000.0; // the stored rate when it is positive, else 48000
        bool resample = false;
        std::int32_t latency = 0; // host samples the two resamplers add; 0 without resampling
    };

    // Captures run at 48 kHz. A model that stores no usable rate (0, negative or not a number) is
    // accepted as 48 kHz; a stored rate further than half a hertz from 48000 is refused.
    static bool acceptsModelRate (double modelRate) noexcept;

    static RateMatch rateMatch (double hostRate, double modelRate) noexcept;

    // The largest latency any accepted model can have at this host rate: what the processor
    // reports before a model is loaded.
    static long maxLatencySamples (double hostRate) noexcept;
};
} // namespace wendmark::nam
