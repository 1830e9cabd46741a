#pragma once

#include "SvfSection.h"

#include <atomic>
#include <cstdint>

namespace kestruneamp
{
// The ENVELOPE block, an auto-wah for bass: an envelope follower tracks the level of a key
// signal and a resonant state-variable filter sweeps between two corners with it, as a low-pass
// (LP) or a band-pass (BP). Keep-lows leaves the fundamental below a split frequency untouched.
// Every target glides; LP/BP changes and switching in and out crossfade; faded out, the stage
// sleeps and leaves the audio bit-identical at the cost of one test per block.
//
// The processor owns one and runs it on channel 0 after the compressor and before the amp.
// prepare runs while no audio runs; everything else on the audio thread, without allocating.
class EnvelopeFilter
{
public:
    // The block's settings as the refresh builds them from the parameters; compared byte for
    // byte, so it has no padding.
    struct Settings
    {
        float sensitivityDb = 6.0f;
        float attackMs = 3.0f;
        float releaseMs = 120.0f;
        float rangeLowHz = 150.0f;
        float rangeHighHz = 3000.0f;
        std::int32_t down = 0;     // 1: the filter closes as the level rises
        std::int32_t bandpass = 0; // 1: BP, 0: LP
        float resonance = 4.0f;
        float keepLows = 1.0f;
        float keepHz = 150.0f;
        float mix = 1.0f;
    };
    static_assert (sizeof (Settings) == 44);

    // LP, mix 1, sensitivity 6 dB, keep lows on at 150 Hz, Q 4, attack 3 ms, release 120 ms,
    // range 150 .. 3000 Hz; not prepared.
    EnvelopeFilter() noexcept;

    // Preparation for 8,000 .. 768,000 Hz (false otherwise: the chain then skips the stage).
    bool prepare (double rate) noexcept;

    // Applies the finite fields of a record as glide targets (clamped here).
    void applySettings (const Settings& settings) noexcept;

    // Filters channel 0 in place (c is 0 or 1). key: one channel of key samples, used when not
    // null and keyValid. With c = 0 the follower and the glides advance over the key.
    void process (float* const* channels, int c, int n, const float* key, bool keyValid) noexcept;

    bool isPrepared() const noexcept { return prepared; }
    bool isSilent() const noexcept { return silent; }
    double cutoffHz() const noexcept { return cutoff; }
    double damping() const noexcept { return k; }
    double gainCompensation() const noexcept { return comp; }
    float envelope() const noexcept { return follower; }
    std::int32_t lowPassCounter() const noexcept { return counterA; }
    std::int32_t bandPassCounter() const noexcept { return counterB; }

    // The cutoff at the end of the last block, for the editor; any thread (atomic).
    float displayCutoff() const noexcept { return shownCutoff.load (std::memory_order_relaxed); }

private:
    enum Target
    {
        mixTarget,
        sensitivityTarget,
        keepLowsTarget,
        qTarget,
        directionTarget,
        log2LowTarget,
        log2HighTarget,
        log2KeepTarget,
        numTargets
    };

    struct MainFilterOutput
    {
        double band, low;
    };

    void applyTargets() noexcept;
    void wake() noexcept;
    void sleep() noexcept;
    bool controlTick (float level) noexcept;
    float processSample (float x) noexcept;
    MainFilterOutput runMainFilter (double in, int state) noexcept;
    void designKeep() noexcept;
    void designCrossover (double f) noexcept;
    void designAllpass() noexcept;
    void designMainFilter() noexcept;
    void setCutoffForSilence() noexcept;
    void updateFractions() noexcept;
    void updateQ() noexcept;
    float thresholdGain() const noexcept;
    void clearStates() noexcept;
    void flushStates (bool tinyToo) noexcept;

    std::atomic<float> shownCutoff { 150.0f }; // written by the audio thread, read by the editor

    double targets[numTargets] {};
    float attackMs = 3.0f, releaseMs = 120.0f, rangeLowHz = 150.0f, rangeHighHz = 3000.0f, keepHz = 150.0f;
    bool lowPassMode = true;
    double smoothed[numTargets] {};
    double k = 0.25, comp = 0.5;
    double log2Cutoff = 0.0, cutoff = 150.0;
    float floorLevel = 0.0f;

    std::int32_t counterA = 0, counterB = 0;
    std::int32_t n1 = 1, n2 = 1, n3 = 1;
    double fLP = 0.0, fAP = 0.0, fBP = 0.0;

    double log2Highest = 0.0, rate = 48000.0, highest = 21600.0;
    double parameterCoefficient = 0.0, cutoffCoefficient = 0.0;
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f;
    float follower = 0.0f;

    SvfSection keepHighPass;
    double crossoverHz = 150.0;
    SvfSection crossoverLow1, crossoverLow2, crossoverHigh1, crossoverHigh2;
    SvfSection allpass;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
    float ic1[4] {}, ic2[4] {}; // 0-1: the LP path per channel, 2-3: the BP path

    std::int32_t cyclePosition = 0;
    bool channelActive[2] {};
    bool designed = false, silent = false, prepared = false;
    std::int32_t preparedChannels = 1;
};
} // namespace kestruneamp
