#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace kestruneamp
{
// A dry path that stays time-aligned with a processed path of known latency: per channel (two at
// most) it keeps the last `capacity` input samples and returns any block delayed by up to that
// many samples, across block boundaries, so the delay may change from block to block without a
// gap. The amp's wire grows on the message thread while audio runs: the message thread stages
// zeroed buffers and publishes their size; the audio thread exchanges them at its next block, so
// it never allocates or frees.
class BypassWire
{
public:
    static constexpr int maxCapacity = 262144;

    // Preparation only (no audio running): capacity samples of silence, nothing staged, the
    // shortfall cleared; the report flag too when asked (the drive's wire), not for the amp's,
    // whose line is written once in the life of a processor.
    void reset (int newCapacity, bool clearReport);

    // Audio thread: the carried samples become silence (the drive's wire, when the drive block
    // runs again after a reset).
    void clearHistory() noexcept;

    // Audio thread. outputs may be null (the block is only recorded) or equal to inputs.
    void process (const float* const* inputs, float* const* outputs, int channels, int n, int delay) noexcept;

    // Message thread: stages a growth to `want` samples when that is more than the capacity and
    // no growth is pending; true when staged. Frees the buffers the audio thread gave up.
    bool stageGrowth (int want);

    // Message thread: true once, the first time a shortfall is seen after the last reset.
    bool takeShortfallReport() noexcept;

    // The diagnostic line (without its line feed) for a wire asked for `latency` samples that now
    // carries `capacity`.
    static std::string shortfallLine (double sampleRate, int latency, int capacity);

    int capacity() const noexcept { return carried.load (std::memory_order_relaxed); }        // any thread (atomic)
    int pendingCapacity() const noexcept { return pending.load (std::memory_order_acquire); } // any thread (atomic)
    bool shortfall() const noexcept { return short_.load (std::memory_order_relaxed); }       // any thread (atomic)

private:
    void takeGrowth() noexcept;

    std::atomic<std::int32_t> carried { 0 }; // written by the audio thread (and reset)
    std::atomic<std::int32_t> pending { 0 }; // the hand-off: message thread sets, audio thread clears
    std::atomic<bool> short_ { false };      // written by the audio thread
    bool shortfallReported = false;          // message thread

    std::vector<float> history[2];       // audio thread
    std::vector<float> delayedHead;      // audio thread
    std::vector<float> nextHistory;      // audio thread
    std::vector<float> stagedHistory[2]; // message thread while pending is 0, else audio thread
    std::vector<float> stagedDelayedHead;
    std::vector<float> stagedNextHistory;
};
} // namespace kestruneamp
