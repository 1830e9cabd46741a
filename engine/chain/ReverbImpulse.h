#pragma once

#include "Reverb.h"

#include <cstdint>
#include <vector>

namespace kestruneamp
{
// What the reverb block's picture draws: the wet response of its own reverb (48 kHz, two
// channels) to an impulse of 1.0 in both channels, 72,000 samples (1.5 s) long. Message thread
// only; the buffers are sized once, at construction.
class ReverbImpulse
{
public:
    static constexpr int length = 72000;
    static constexpr double rate = 48000.0;

    ReverbImpulse();

    // Resets the reverb, applies the settings without glides and renders the impulse.
    void render (std::uint32_t type, float decay, float preDelayMs, float toneHz, float mix) noexcept;

    // The wet signal of channel 0 or 1 from the last render.
    const std::vector<float>& response (int channel) const noexcept { return responses[channel]; }

    // The tail estimate for the last settings, in seconds.
    float tailSeconds() const noexcept { return reverb.tailSeconds(); }

private:
    Reverb reverb;
    std::vector<float> responses[2];
};
} // namespace kestruneamp
