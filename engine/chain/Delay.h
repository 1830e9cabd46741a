#pragma once

#include "DelayTaps.h"
#include "InputFade.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace kestruneamp
{
// The DELAY block's echo: a feedback line per channel whose every repeat comes back darker (a
// one-pole low-pass in the loop) and softly saturated (a scaled tanh on the write), read by up
// to four taps, with a short extra line per channel that holds one side's echoes back for
// stereo width. Time and offset glide (150 ms and 30 ms), so turning the time knob bends the
// repeats instead of clicking. The dry signal passes untouched; mix x echo is added to it.
//
// The processor owns one: prepared while no audio runs, set by the delay refresh and run by the
// DELAY stage on the audio thread. prepare is the only allocation.
class Delay
{
public:
    using Tap = DelayTaps::Tap;

    static constexpr float maxTimeMs = 6100.0f;
    static constexpr float maxOffsetMs = 31.0f;

    // Time 350 ms, repeats 0.35, dark 4000 Hz, offset 0, mix 0.25; one full-length tap at
    // unit gain.
    Delay();

    // Preparation: true for 1 or 2 channels at 1,000 .. 768,000 Hz (the processor's ready
    // flag); otherwise nothing changes.
    bool prepare (double rate, int blockSize, int channelCount);

    // Adds mix x echo to c channels (0, 1 or 2) over n samples. With feedInput false new input
    // fades out of the loop within 5 ms while the echoes keep repeating; with c = 0 only time
    // passes (the write positions move on, so no stale echo is replayed later).
    void process (float* const* channels, int c, int n, bool feedInput) noexcept;

    // Clears the lines (unless clean); the next call starts at the target time without a glide.
    void reset() noexcept;

    // Tap k (0 .. 3); values that are not finite keep the old ones.
    void setTap (int k, const Tap& tap) noexcept;

    // Settings, clamped here: time 1 .. 6100 ms, repeats 0 .. 1, dark 1 .. 100,000 Hz, offset
    // -31 .. 31 ms (positive holds the right channel back), mix 0 .. 1.
    void setTime (float ms) noexcept;
    void setRepeats (float gain) noexcept;
    void setDarkFrequency (float hz) noexcept;
    void setOffset (float ms) noexcept;
    void setMix (float newMix) noexcept;

    float time() const noexcept { return timeMs; }
    float repeats() const noexcept { return feedback; }
    float darkFrequency() const noexcept { return darkHz; }
    float offset() const noexcept { return offsetMs; }
    float mix() const noexcept { return echoMix; }
    float darkCoefficient() const noexcept { return dark; }
    double sampleRate() const noexcept { return rate; }
    bool isPrepared() const noexcept { return prepared; }
    bool isClean() const noexcept { return clean; }
    int mainLineLength() const noexcept { return mainLength; }
    int offsetLineLength() const noexcept { return offsetLength; }
    const DelayTaps& taps() const noexcept { return tapSet; }

    // For display and the host's tail length; any thread (atomic).
    float tailSeconds() const noexcept { return tail.load (std::memory_order_relaxed); }
    float shownTime() const noexcept { return shownTimeMs.load (std::memory_order_relaxed); }
    float shownOffset() const noexcept { return shownOffsetMs.load (std::memory_order_relaxed); }
    float inputPeak() const noexcept { return peak.load (std::memory_order_relaxed); }
    float shownTapTime (int k) const noexcept { return shownTapMs[k].load (std::memory_order_relaxed); }

private:
    void updateTail() noexcept;
    void updateCoefficients() noexcept;
    void showTapTimesAtTarget() noexcept;
    void showCurrentValues() noexcept;
    void clearChannel (int channel) noexcept;
    void primeSettings (bool feedInput, double target) noexcept;
    void advanceWithoutAudio (int n, bool feedInput, double target) noexcept;
    double glideDelay (double target) noexcept;

    // Written by the audio thread (and the refresh and preparation), read by any thread.
    std::atomic<float> tail { 0.0f };
    std::atomic<float> shownTimeMs { 350.0f };
    std::atomic<float> shownOffsetMs { 0.0f };
    std::atomic<float> peak { 0.0f };
    std::atomic<float> shownTapMs[DelayTaps::count] {};

    float timeMs = 350.0f;
    float feedback = 0.35f;
    float darkHz = 4000.0f;
    float offsetMs = 0.0f;
    float echoMix = 0.25f;
    double rate = 48000.0;
    double timeGlide = 0.0;
    double offsetGlide = 0.0;
    float dark = 1.0f;

    std::vector<float> mainLines[2];
    std::vector<float> offsetLines[2];
    std::int32_t mainLength = 0, offsetLength = 0;
    std::int32_t mainWrite = 0, offsetWrite = 0;
    double smoothedDelay = 0.0;
    double smoothedOffset[2] {};
    float loopMemory[2] {};
    InputFade fade;
    bool channelUsed[2] {};
    bool offsetPrimed[2] {};
    bool settingsPrimed = false;
    bool clean = true;
    bool prepared = false;
    std::int32_t maxBlock = 0;
    std::int32_t channels = 1;
    DelayTaps tapSet;
};
} // namespace kestruneamp
