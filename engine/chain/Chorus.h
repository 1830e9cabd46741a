#pragma once

#include "SvfFilter.h"

#include <cstdint>
#include <vector>

namespace kestruneamp
{
// The CHORUS block: adds a modulated, delayed copy of the signal's upper band to the dry signal.
// A fourth-order high-pass at the crossover feeds a short modulated delay line, so the lows stay
// clean; two channels use quadrature LFOs. prepare sizes everything (preparation only); the rest
// runs on the audio thread and never allocates. Idle (faded out) it skips its work.
class Chorus
{
public:
    struct Settings
    {
        float depthMs = 0.0f;       // 0 .. 10
        float mix = 0.0f;           // 0 .. 1
        float rateHz = 0.5f;        // 0.05 .. 10
        float crossoverHz = 300.0f; // 100 .. 1000
        float baseDelayMs = 8.0f;
    };

    static constexpr int controlSpan = 64;

    // rate, maximum block, channels (2 when asked for two or more, else 1); then clears.
    void prepare (double sampleRate, int maxBlock, int channels);

    // Applies settings: each finite value clamped and stored; a new mix restarts the 20 ms mix
    // ramp; the smoothed values get their new targets.
    void configure (const Settings& settings) noexcept;

    // Resets the signal state and snaps every smoothed value to its target.
    void clear() noexcept;

    // Processes n samples of c channels in place; false for a bad call. With c = 0 the LFO and
    // the smoothers keep time over n samples.
    bool process (float* const* channels, int c, int n) noexcept;

    bool isIdle() const noexcept { return idle; }
    bool isPrepared() const noexcept { return prepared; }
    const Settings& settings() const noexcept { return current; }
    double lfoPhase() const noexcept { return phase; }
    int ringSize() const noexcept { return mask + 1; }

private:
    void redesignCrossover() noexcept;
    void resetChannel (int c) noexcept;
    void cleanFilterStates() noexcept;

    double fs = 48000.0;
    std::int32_t maxBlockSize = 0;
    std::int32_t channelCount = 1;
    bool prepared = false;
    Settings current;

    double mix = 0.0, mixTarget = 0.0, mixStep = 0.0;
    std::int32_t mixRampLeft = 0, mixRampLength = 960;
    double depth = 0.0, depthMiddle = 0.0, depthTarget = 0.0;
    double baseDelay = 0.0, baseDelayMiddle = 0.0, baseDelayTarget = 0.0;
    double rate = 0.5, rateTarget = 0.5;
    double crossover = 300.0, crossoverTarget = 300.0;
    double depthCoefficient = 0.0, baseDelayCoefficient = 0.0, rateCoefficient = 0.0, crossoverCoefficient = 0.0;
    double oneMs = 48.0;
    double longestDelay = 0.0;
    std::vector<float> rings[2];
    std::int32_t mask = 0, writePosition = 0;
    double phase = 0.0;
    SvfFilter filter; // two sections per channel: filter channel 2c + section
    std::int32_t fadeLength = 480;
    float fadeReciprocal = 1.0f / 480.0f;
    std::int32_t fadeCounter[2] {};
    bool inUse[2] {};
    bool idle = true, ringsDirty = false;
    std::int64_t sampleCount = 0;
    std::int32_t controlPosition = 0;
};

// What the processor's chorus refresh does with the "chorus" amount once per block: the knob
// sets the mix and a depth of 3 ms at full; rate and crossover come from their parameters. The
// chorus is touched only when one of them changed.
struct ChorusRefresh
{
    Chorus::Settings cache;
    bool applied = false;

    // Returns whether the chorus is active (amount above 0).
    bool apply (Chorus& chorus, float amount, float rateHz, float crossoverHz) noexcept;
};
} // namespace kestruneamp
