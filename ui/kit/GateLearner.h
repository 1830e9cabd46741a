#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kestruneamp
{
// The gate's three-second noise measurement: listens to the input level for 90 ticks of 30 Hz,
// takes the loudest of ticks 16 to 75 and sets the threshold 6 dB above it with the gate on. The
// user moving the gate switch or threshold meanwhile cancels it. Edition A's gate console and the
// consoles' gate menus each own one. Message thread only; reads the audio thread's input level.
class GateLearner : private juce::Timer
{
public:
    struct Take
    {
        std::int32_t code = 2;       // 0 threshold set, 1 nothing heard, 2 cancelled
        float thresholdDb = -999.0f; // -999 when no threshold was set
    };

    // The parameters "gate_on" and "gate_threshold" of the state, and the input level in dBFS.
    GateLearner (juce::AudioProcessorValueTreeState& state, const std::atomic<float>& inputLevel);
    ~GateLearner() override;

    std::function<void()> onStart;
    std::function<void (const Take&)> onTake;

    // Starts (or restarts) a learn: the levels emptied, the gate's switch and threshold noted.
    void start();
    // Stops a running learn and reports it cancelled; nothing when idle.
    void cancel();
    // One 30 Hz tick; public so tests drive the clock.
    void tick();

    bool isActive() const noexcept { return active; }
    // The threshold the learn would set now: clamp (peak + margin) while active with a peak above
    // -119 dB, else -999.
    float suggestion() const noexcept;
    const std::vector<float>& levelHistory() const noexcept { return levels; }

    const float marginDb = 6.0f;
    const float minimumDb = -80.0f;
    const float maximumDb = -10.0f;

private:
    void timerCallback() override { tick(); }
    void finish (Take take);

    const std::atomic<float>& level; // any thread (atomic), written by the audio thread
    juce::RangedAudioParameter* onParameter = nullptr;
    juce::RangedAudioParameter* thresholdParameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> onAttachment, thresholdAttachment;

    bool active = false;
    std::int32_t ticks = 0;
    float peakDb = -120.0f;
    std::vector<float> levels;
    float savedOn = 0.0f, savedThreshold = 0.0f;
};

// The status text of a gate learn: "SET -64 DB", "CANCELLED" or "NOTHING HEARD".
juce::String gateTakeText (const GateLearner::Take& take);
} // namespace kestruneamp
