#pragma once

#include <cstdint>
#include <vector>

namespace kestruneamp
{
// A polyphase FIR resampler by an integer factor: raises streams to factor times the rate and
// brings them back down. Its prototype is a linear-phase Kaiser-windowed sinc (beta 9, cut-off at
// 0.45 of the base rate), so up and down together delay by exactly tapsPerPhase - 1 base samples.
// The drive (factor 8, 4 or 2, 64 taps per phase) and the limiter (factor 4, 16 taps per phase)
// own one each. prepare allocates (preparation only); upsample and downsample run on the audio
// thread and never allocate; their filters are the resampler kernels of this process's path. Not the rate converters' kernel (WindowedSincKernel.h): one
// linear-phase prototype whose window spans all a * c taps and is open at both ends.
class Oversampler
{
public:
    static constexpr int maxStreams = 16;

    // What prepare allocates, in elements.
    struct Plan
    {
        std::int32_t prototype = 0;
        std::int32_t phases = 0;
        std::int32_t upHistory = 0;
        std::int32_t downHistory = 0;
        std::int32_t upPositions = 0;
        std::int32_t downPositions = 0;
    };

    // False (nothing changed) unless 2 <= factor <= 64 and 4 <= taps per phase <= 1024; streams
    // are limited to 0 .. 16.
    bool prepare (int factor, int streams, int tapsPerPhase);
    static bool plan (int factor, int streams, int tapsPerPhase, Plan& plan) noexcept;

    // Clears both histories and positions.
    void reset() noexcept;

    // count input samples per stream -> factor * count output samples per stream.
    void upsample (const float* const* inputs, int streams, int count, float* const* outputs) noexcept;

    // factor * count oversampled samples per stream -> count output samples per stream.
    void downsample (const float* const* inputs, int streams, int count, float* const* outputs) noexcept;

    // Up and down together, in base samples.
    int latency() const noexcept { return tapsPerPhase - 1; }

    int getStreams() const noexcept { return channels; }
    const std::vector<float>& getPrototype() const noexcept { return prototype; }

private:
    std::int32_t factor = 0;
    std::int32_t tapsPerPhase = 0;
    std::int32_t length = 0;
    std::int32_t channels = 0;
    std::int32_t paddedTaps = 0;
    std::int32_t paddedLength = 0;
    std::vector<float> prototype;
    std::vector<float> phases;
    std::vector<float> upHistory;
    std::vector<float> downHistory;
    std::vector<std::int32_t> upPosition;
    std::vector<std::int32_t> downPosition;
};
} // namespace kestruneamp
