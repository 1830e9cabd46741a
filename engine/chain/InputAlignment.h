#pragma once

#include <cstdint>
#include <vector>

namespace kestruneamp
{
// The dry signal of the host bypass: the chain's input delayed by the latency the processor
// reports, so that bypassing the processor neither jumps in time nor breaks the host's latency
// compensation. One ring of up to half a second plus a block per channel (two at most).
// prepare allocates; process runs on the audio thread.
class InputAlignment
{
public:
    static constexpr int channels = 2;

    // A ring of max(2, ringLength) samples per channel and an output of `stride` samples.
    void prepare (int ringLength, int stride);

    // Writes m = min(n, stride) input samples of each of the first min(2, count) channels into
    // the ring and reads the same channels delayed by `delay` (clamped to the ring) into the
    // output.
    void process (const float* const* inputs, int count, int n, int delay) noexcept;

    const float* output (int channel) const noexcept { return aligned[static_cast<std::size_t> (channel)].data(); }
    int ringLength() const noexcept { return length; }
    int stride() const noexcept { return strideLength; }
    int writePosition() const noexcept { return position; }

private:
    std::vector<float> rings[channels];
    std::vector<float> aligned[channels];
    std::int32_t length = 2;
    std::int32_t strideLength = 0;
    std::int32_t position = 0;
};
} // namespace kestruneamp
