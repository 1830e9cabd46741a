#pragma once

#include "SvfSection.h"

#include <atomic>
#include <cstdint>

namespace kestruneamp
{
// The OCTAVE block: a voice one octave below the played note. A flip-flop toggles at every
// detected period of the bass, so it makes a square at half the input frequency; the square
// follows the input's amplitude, passes a tone low-pass and a sub-sonic high-pass and is added
// to the dry signal. A period tracker decides when the input is periodic enough to follow;
// outside that the voice fades out in 4 ms. At level 0 the stage goes idle at a 64-sample
// boundary and leaves the audio untouched.
//
// The processor owns one and runs it on channel 0 before the envelope filter. prepare runs
// while no audio runs; everything else on the audio thread, without allocating.
class OctaveDivider
{
public:
    struct Settings
    {
        float level = 1.25f;        // linear, 0 .. 2
        float toneHz = 120.0f;      // voice low-pass, 30 .. 2000 Hz
        float cornerHz = 10.0f;     // voice high-pass, 10 .. 80 Hz
        float thresholdDb = -50.0f; // tracking threshold, -90 .. -20 dB
    };

    OctaveDivider() noexcept;

    // Preparation for 8,000 .. 768,000 Hz (false otherwise: the chain then skips the stage).
    bool prepare (double rate) noexcept;

    // Applies the finite fields: level, tone and corner glide over 20 ms.
    void applySettings (const Settings& settings) noexcept;

    // Adds the voice to channel 0 in place (c is 0 or 1); with c = 0 the tracker runs on silence.
    void process (float* const* channels, int c, int n) noexcept;

    bool isPrepared() const noexcept { return prepared; }
    bool isIdle() const noexcept { return idle; }
    std::int64_t crossingCount() const noexcept { return crossings; }

    // Whether the tracker followed a note at the end of the last call; any thread (atomic).
    bool isLocked() const noexcept { return lockedShown.load (std::memory_order_relaxed) != 0; }

private:
    // A linear glide: start + (target - start) * counter / length until the counter reaches the length.
    struct Ramp
    {
        float start = 0.0f, target = 0.0f;
        std::int32_t counter = 1, length = 1;
        float reciprocal = 1.0f;

        float value() const noexcept { return counter < length ? start + (target - start) * static_cast<float> (counter) * reciprocal : target; }
        bool running() const noexcept { return counter < length; }
        bool settledAt (float v) const noexcept { return ! running() && target == v; }
        void setTarget (float t) noexcept;
        void setLength (std::int32_t samples) noexcept;
        void settle() noexcept { counter = length; }
        void tick() noexcept
        {
            if (counter < length)
                ++counter;
        }
    };

    float tick (float x) noexcept;
    void designVoice() noexcept;
    void updateThreshold (float db) noexcept;
    void restartTracker (float v) noexcept;
    void countCrossing (float fraction, float& square) noexcept;
    void goIdle() noexcept;
    void flush() noexcept;
    bool atRest() const noexcept;

    SvfSection analysisHighPass, analysisLowPass, voiceLowPass, voiceHighPass;

    double attackMs = 1.0, releaseMs = 30.0;
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f;
    float env = 0.0f;

    Ramp levelRamp, fadeIn, log2Tone, log2Corner;

    float thresholdDb = -50.0f;
    float lin = 0.0f, halfLin = 0.0f, hundredthLin = 0.0f;

    float g50 = 0.0f, d40 = 0.0f, a10 = 0.0f, a5 = 0.0f, fadeStep = 1.0f;
    std::int32_t pMin = 1, pMax = 1, fadeLength = 1, holdLength = 1;

    // The tracker.
    float t = 0.0f, previousT = 0.0f, positivePeak = 0.0f, negativePeak = 0.0f, periodPeak = 0.0f;
    float amplitude = 0.0f, lastPeriodPeak = 0.0f, flipFlop = -1.0f;
    bool trigger = false, gateOpen = false, voiceCleared = true, negativeArmed = false;
    float followerMean = 0.0f, followerPeak = 0.0f, windowPeak = 0.0f, heldWindowPeak = 0.0f;
    float meanCoefficient = 0.0f, followerDecay = 0.0f;
    std::int32_t polarity = 0, windowCounter = 0, windowLength = 1;
    bool upFlag = false, downFlag = false;
    std::int32_t lastPeriod = 0, previousPeriod = 0, thirdPeriod = 0, confirmedSwings = 0;
    std::int32_t sinceCrossing = 0, estimate = 0, timeout = 0, expectedLimit = 0, periodsSeen = 0;
    std::int32_t fadeCounter = 0, holdCounter = 0;
    std::int64_t crossings = 0;
    bool locked = false;
    std::atomic<std::uint8_t> lockedShown { 0 }; // written by the audio thread, read by the editor

    std::int32_t cyclePosition = 0;
    bool idle = true, started = false, prepared = false;
    std::int32_t capacity = 1;
};
} // namespace kestruneamp
