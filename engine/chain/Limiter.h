#pragma once

#include "Oversampler.h"
#include "PeakWindow.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace kestruneamp
{
// The LIMIT block: keeps the output's true peaks under a ceiling. Works at four times the rate:
// a 1 ms look-ahead finds the loudest oversampled value about to be played, the gain drops at
// once to what it needs and recovers exponentially, and the delayed, gained signal is brought
// back down. prepare sizes everything (preparation only); configure, reset and process run on
// the audio thread and never allocate.
class Limiter
{
public:
    struct Settings
    {
        double ceilingDb = -1.0;
        double releaseMs = 100.0;
    };

    static constexpr int factor = 4;
    static constexpr int tapsPerPhase = 16;

    // False (not prepared) unless 0 < rate <= 3,000,000, 1 <= channels <= 16 and a 20 ms window
    // spans more than one sample.
    bool prepare (double sampleRate, int channels, int maxBlock);

    void configure (const Settings& settings) noexcept;
    void reset() noexcept;

    // Limits n samples of c channels in place. A block of zero channels only lets the ceiling
    // glide.
    void process (float* const* channels, int c, int n) noexcept;

    bool isPrepared() const noexcept { return prepared; }
    // The oversampler's latency plus the look-ahead, in host samples (63 at 48 kHz).
    int latency() const noexcept { return prepared ? oversampler.latency() + lookAhead : 0; }
    int lookAheadSamples() const noexcept { return lookAhead; }
    // The gain being applied in dB (at most 0); the render chain shows it as gain reduction.
    float gainDb() const noexcept { return publishedGain.load (std::memory_order_relaxed); } // any thread (atomic)
    double currentCeilingDb() const noexcept { return ceiling; }

private:
    void processChunk (float* const* channels, int c, int offset, int m) noexcept;
    void glideCeiling() noexcept
    {
        if (ceiling > ceilingTarget)
        {
            const double next = ceilingTarget + (ceiling - ceilingTarget) * ceilingGlide;
            ceiling = ceiling - next < 1e-9 ? ceilingTarget : next;
        }
    }

    double sampleRate = 48000.0;
    std::int32_t channelCount = 0;
    std::int32_t chunkLength = 0;
    bool prepared = false;
    Settings settings;
    Oversampler oversampler;
    std::vector<std::vector<float>> work;
    std::vector<std::vector<float>> delayLines;
    std::int32_t delayLength = 0;
    std::int32_t delayPosition = 0;

    // The largest oversampled magnitude of the last 4 * look-ahead + 1 steps: every step that is
    // still in the delay line, and the one leaving it.
    PeakWindow peaks;

    std::int32_t lookAhead = 2;
    double ceilingTarget = -1.0;
    double ceiling = -1.0;
    double ceilingGlide = 0.0;
    float releaseCoefficient = 0.0f;
    float gain = 0.0f;
    bool resetFlag = false;
    std::int32_t lastChannelCount = 0;
    std::atomic<float> publishedGain { 0.0f }; // written by the audio thread
};
} // namespace kestruneamp
