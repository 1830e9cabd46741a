#pragma once

#include <cstdint>
#include <vector>

namespace kestruneamp
{
// A plain per-channel delay of a fixed length: the limiter's dry path, so that switching the
// limiter on and off crossfades between time-aligned signals. prepare allocates; process runs on
// the audio thread.
class FixedDelay
{
public:
    void prepare (int channels, int latency);

    // Delays the inputs into the outputs (which may be the inputs); without outputs it only feeds
    // the rings. A delay of 0 copies.
    void process (const float* const* inputs, float* const* outputs, int c, int n) noexcept;

    int delayLength() const noexcept { return length; }

private:
    std::vector<std::vector<float>> rings;
    std::int32_t length = 0;
    std::int32_t position = 0;
};
} // namespace kestruneamp
