#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kestruneamp
{
// The GATE block: mutes the input between notes. A key (the input, clamped and high-passed)
// drives a level detector; the gate opens above the threshold, stays open down to the threshold
// minus the hysteresis plus a hold time, opens with a fast linear ramp and closes exponentially
// to a floor gain; a switch ramp blends it in and out. process computes the block's gains, which
// the render chain applies at the start or at the end of the chain.
//
// Settings reach the audio thread by hand-off: the message thread (the "gate_decay" sync) files
// a copy with requestSettings, and the audio thread configures itself from it at the start of
// its next block, so the kernel never sees settings change under it.
class NoiseGate
{
public:
    struct Settings
    {
        float hysteresis = 6.0f;   // dB between the open and the close threshold
        float attack = 0.5f;       // ms, rise of the level detector
        float release = 20.0f;     // ms, fall of the level detector
        float hold = 40.0f;        // ms the gate stays open below the close threshold
        float openTime = 0.3f;     // ms of the linear opening ramp from the floor to unity
        float closeTime = 100.0f;  // ms of the exponential closing ramp to the floor
        float floor = -90.0f;      // dB, gain of the closed gate
        float enableRamp = 25.0f;  // ms of the switch ramp
        float keyHighPass = 75.0f; // Hz, one-pole high-pass on the key
        float keyLimit = 16.0f;    // the key is clamped to +-this first
        std::int32_t keySum = 0;   // 0: the louder channel keys; else the RMS of the channels
    };

    static constexpr int maxChannels = 16;

    // Preparation (no audio running; the message thread may still file settings). False (not
    // ready) unless 1 <= channels <= 16. Settings filed by then are taken through the hand-off.
    // The gate starts closed at its floor; its switch ramp starts settled at `enabled`.
    bool prepare (double sampleRate, int channels, int maxBlock, bool enabled);

    // Copies the settings and derives the coefficients at the gate's rate; resets the envelope.
    // Only while no audio runs, or on the audio thread (the hand-off calls it there).
    void configure (const Settings& settings) noexcept;

    // Message thread: files settings for the audio thread to take at its next block.
    void requestSettings (const Settings& settings) noexcept;

    // Audio thread: runs the kernel over n samples of up to two channels and fills the gain
    // buffer (the gains are not applied). Skipped when not prepared or the block does not fit.
    void process (const float* const* channels, int count, int n, bool on, float thresholdDb) noexcept;

    // Audio thread: multiplies the channels by the gains of the last processed block.
    void applyGain (float* const* channels, int count, int n) const noexcept;

    // Audio thread: the same machine over n samples of silence (a host call without channels),
    // stopping early once nothing changes.
    void advanceSilent (int n, bool on, float thresholdDb) noexcept;

    bool isPrepared() const noexcept { return prepared; }
    const float* gains() const noexcept { return gainBuffer.data(); }
    int gainCount() const noexcept { return lastBlockLength; }
    bool isOpen() const noexcept { return open; }

    // Published for the editors: the gate's own gain and the gain last applied.
    float shownGain() const noexcept { return shown.load (std::memory_order_relaxed); }     // any thread (atomic)
    float appliedGain() const noexcept { return applied.load (std::memory_order_relaxed); } // any thread (atomic)

    // Derived values, for the editors' readouts and for tests.
    const Settings& settings() const noexcept { return current; }
    float attackCoefficient() const noexcept { return attackCoeff; }
    float releaseCoefficient() const noexcept { return releaseCoeff; }
    float keyCoefficient() const noexcept { return keyCoeff; }
    float floorGain() const noexcept { return floorLinear; }
    float openingStep() const noexcept { return openStep; }
    float closingFactor() const noexcept { return closeFactor; }
    float enableStep() const noexcept { return switchStep; }
    std::int32_t holdLength() const noexcept { return holdSamples; }

private:
    // Copies a filed request out of the hand-off (false when none is filed or one is being
    // written); the audio thread and prepare.
    bool takeRequested (Settings& into) noexcept;
    void takeRequestedSettings() noexcept;
    void finishBlock() noexcept;

    // One step of the detector, state, gain and switch ramp; returns the applied gain.
    float step (float detectorInput, float openThreshold, float closeThreshold, float target) noexcept
    {
        envelope = detectorInput + (envelope - detectorInput) * (detectorInput > envelope ? attackCoeff : releaseCoeff);
        const float level = detectorMode == 1 ? std::sqrt (envelope) : envelope;

        float wanted;
        if (open)
        {
            if (level < closeThreshold)
            {
                const auto before = holdCounter--;
                if (before <= 1)
                    open = false;
                wanted = before <= 1 ? floorLinear : 1.0f;
            }
            else
            {
                holdCounter = holdSamples;
                wanted = 1.0f;
            }
        }
        else if (level > openThreshold)
        {
            open = true;
            holdCounter = holdSamples;
            wanted = 1.0f;
        }
        else
        {
            wanted = floorLinear;
        }

        if (wanted > gain)
            gain = std::min (wanted, gain + openStep);
        else if (wanted < gain)
            gain = std::max (wanted, gain * closeFactor);

        if (enable < target)
            enable = std::min (target, enable + switchStep);
        else if (enable > target)
            enable = std::max (target, enable - switchStep);

        return (gain - 1.0f) * enable + 1.0f;
    }

    Settings current;
    double sampleRate = 48000.0;
    float keyCoeff = 0.0f;
    float floorLinear = 0.0f;
    float openStep = 1.0f;
    float closeFactor = 0.0f;
    float switchStep = 1.0f;
    std::int32_t holdSamples = 0;
    double attackMs = 0.0, releaseMs = 0.0;
    float attackCoeff = 0.0f, releaseCoeff = 0.0f;
    float envelope = 0.0f;
    std::int32_t detectorMode = 0; // 1 squares the key before smoothing
    std::int32_t channelsUsed = 0; // of the last block
    float keyIn[2] {}, keyOut[2] {};
    float gain = 0.0f;
    float enable = 0.0f;
    bool open = false;
    std::int32_t holdCounter = 0;
    std::vector<float> gainBuffer;
    std::int32_t maxChannelCount = 0;
    std::int32_t lastBlockLength = 0;
    bool prepared = false;

    std::atomic<float> shown { 0.0f };   // written by the audio thread
    std::atomic<float> applied { 1.0f }; // written by the audio thread

    // The hand-off: idle, filed, being written (message thread), being read (audio thread).
    enum HandOff : int
    {
        idle,
        filed,
        writing,
        reading
    };
    std::atomic<int> handOff { idle };
    Settings requested; // guarded by handOff
};

// The "gate_decay" choice picks the gate's close time: "Normal" 100 ms, "Metal" 35 ms. The
// processor's selection sync keeps one of these and calls sync with the parameter's value on
// the message thread; the gate is reconfigured only when the choice changed.
struct GateDecaySync
{
    NoiseGate::Settings templateSettings;
    int lastChoice = -1;

    static float closeTimeMs (int choice) noexcept { return choice == 1 ? 35.0f : 100.0f; }

    // True when the gate was handed new settings (the choice changed).
    bool sync (float decayValue, NoiseGate& gate) noexcept;
};
} // namespace kestruneamp
