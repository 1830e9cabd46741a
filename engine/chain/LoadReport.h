#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace kestruneamp
{
// The timing slots of the render chain, in chain order; TOTAL is the whole call.
enum StageSlot : int
{
    totalSlot,
    tunerSlot,
    gateSlot,
    compSlot,
    octaveSlot,
    envelopeSlot,
    driveSlot,
    ampSlot,
    ampEqSlot,
    chorusSlot,
    delaySlot,
    reverbSlot,
    cabSlot,
    limitSlot,
    outSlot,
    numStageSlots
};

// Each slot's two labels (the same text; the load breakdown picks one by a flag of its own).
extern const std::array<std::array<const char*, 2>, numStageSlots> stageNames;

// One call's stage times in nanoseconds, zeroed at the call's entry.
using StageTimes = std::array<double, numStageSlots>;

// The DSP load report: per slot the load of each call in percent of its real-time budget,
// smoothed (factor 0.08) and its worst since the last reset; the calls that overran; a history of
// the peak total load every thirtieth of a second of audio; and a smoothed CPU figure. The audio
// thread writes it; the footer, the load breakdown and the consoles read it without a lock
// (every field is an atomic) and tolerate a value one call old.
class LoadReport
{
public:
    static constexpr int historySize = 360;

    // Audio thread: one call of n samples at the rate took `times`; cpuSeconds is the call's
    // time on the high-resolution counter. A call of 0 samples or without a rate changes nothing.
    void update (const StageTimes& times, int n, double sampleRate, double cpuSeconds) noexcept;

    // Message thread (the breakdown's reset): worst values, overruns and history start over.
    // Means are never reset.
    void resetBreakdown() noexcept;

    // Any thread.
    float mean (int slot) const noexcept { return means[static_cast<std::size_t> (slot)].load (std::memory_order_relaxed); }
    float worst (int slot) const noexcept { return worsts[static_cast<std::size_t> (slot)].load (std::memory_order_relaxed); }
    std::int32_t overruns() const noexcept { return overrunCount.load (std::memory_order_relaxed); }
    float history (int index) const noexcept { return historyLoads[static_cast<std::size_t> (index)].load (std::memory_order_relaxed); }
    std::int32_t historyHead() const noexcept { return head.load (std::memory_order_relaxed); }
    float cpuLoad() const noexcept { return cpu.load (std::memory_order_relaxed); }

private:
    std::array<std::atomic<float>, numStageSlots> means {};
    std::array<std::atomic<float>, numStageSlots> worsts {};
    std::atomic<std::int32_t> overrunCount { 0 };
    std::array<std::atomic<float>, historySize> historyLoads {};
    std::atomic<std::int32_t> head { 0 };
    std::atomic<float> cpu { 0.0f };

    // Audio thread.
    float loadPeakAccum = 0.0f;
    std::int32_t loadSampleAccum = 0;
};
} // namespace kestruneamp
