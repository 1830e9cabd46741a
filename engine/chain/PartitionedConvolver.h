#pragma once

#include "chain/AlignedFloats.h"
#include "chain/RealFft.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace kestruneamp
{
// Convolves one or two channels with a mono impulse response, with no added latency, and
// exchanges the response while audio runs without a click. The engine of the cabinet stage
// (responses up to five seconds) and of the capture player's filter convolvers (up to 0.1 s).
//
// The response is split into a 128-tap head, computed directly, and FFT partitions of 128, 256,
// 512 and 1024 samples (one each) followed by as many 2048-sample partitions as the longest
// response needs. Each level's first partition starts one partition length into the response,
// which cancels the level's one-block delay.
//
// Two response slots share one input history. The message thread builds a new response into the
// idle slot with its own transforms and scratch, then publishes it through the switch state; the
// audio thread crossfades from the active slot to the new one (smoothstep) and hands the idle
// slot back. When the last level holds many 2048-sample partitions (a long cabinet), their
// multiply-accumulate work is spread over the samples of each period instead of landing in the
// one block that ends it.
//
// Threads: prepare runs while no audio is processed; setImpulseResponse and finishPendingIr run
// on the message thread (never concurrently with each other); process runs on the audio thread
// and never allocates, locks or waits. prepare rebuilds the plan and drops what is staged, so a
// preparation on a host's thread must never overlap the message thread's two calls: the owner
// keeps them apart (the cabinet lock, the rig player's message-side lock).
class PartitionedConvolver
{
public:
    static constexpr std::int32_t headLength = 128;
    static constexpr std::int32_t maximumLength = 16'777'216;
    static constexpr std::int32_t maximumLevels = 16;

    // One row of the partition plan.
    struct LevelPlan
    {
        std::int32_t partitionLength = 0; // P
        std::int32_t partitionCount = 0;
        std::int32_t firstTap = 0;  // offset of the level's first partition in the response
        std::int32_t fftLength = 0; // 2·P
    };

    PartitionedConvolver() = default;
    PartitionedConvolver (const PartitionedConvolver&) = delete;
    PartitionedConvolver& operator= (const PartitionedConvolver&) = delete;

    // Builds the plan for responses of up to maximumResponseLength samples and every buffer,
    // empties both slots and drops anything staged. False for a channel count other than 1 or
    // 2, a length above 16,777,216 or a transform that cannot be set up; process then leaves
    // every buffer untouched until the next successful prepare.
    bool prepare (double sampleRate, std::int32_t maximumBlock, std::int32_t channels,
                  std::int32_t maximumResponseLength, std::int32_t crossfadeLength);

    // Message thread. Brings a mono response to the engine's rate, stages it and tries to build
    // it at once. A newer response replaces one that still waits.
    void setImpulseResponse (const float* samples, std::int32_t count, double sourceRate);

    // Message thread. Builds the staged response into the idle slot and requests the switch when
    // no switch is under way. True when nothing is left pending.
    bool finishPendingIr();

    // Audio thread. Convolves n samples of each channel in place. Does nothing unless prepared
    // and given exactly the prepared channel count. Blocks of any length work.
    void process (float* const* channels, std::int32_t channelCount, std::int32_t n) noexcept;

    // Measuring switch, used before prepare: with false the last level does all its work at its
    // block boundary, as short responses do. On by default.
    void setTailSpreading (bool enabled) noexcept { tailSpreading = enabled; }

    bool isPrepared() const noexcept { return prepared; }
    // Any thread (atomic): a built response waits for, or is in, its crossfade.
    bool isSwitching() const noexcept { return state.load (std::memory_order_acquire) != steady; }
    std::int32_t levelCount() const noexcept { return levels; }
    LevelPlan levelPlan (std::int32_t level) const noexcept { return plan[static_cast<std::size_t> (level)]; }
    // Index of the level whose work is spread over its period, or -1.
    std::int32_t tailLevelIndex() const noexcept { return tailLevel; }
    // Response samples the plan reaches: longer responses are cut there.
    std::int32_t coveredLength() const noexcept;
    std::int32_t crossfadeSamples() const noexcept { return configuredCrossfadeLength; }

private:
    static constexpr int steady = 0, switchRequested = 1, switching = 2;
    // Samples rendered at once: never past a block boundary of the shortest level.
    static constexpr std::int32_t chunkLength = 128;
    // Head history: 127 earlier samples, then the chunk being rendered, plus read-ahead padding.
    static constexpr std::int32_t headLineLength = 2 * chunkLength + 16;
    // Below this much spread work per period (partitions times channels) the tail is cheaper
    // done at its boundary than scheduled sample by sample.
    static constexpr std::int32_t minimumSpreadWork = 64;

    struct Level
    {
        RealFft fft;        // audio thread
        RealFft stagingFft; // message thread
        // Audio thread, per channel: the previous block in the first half, the block being filled
        // in the second.
        std::array<AlignedFloats, 2> timeBuffer;
        // Audio thread, per channel: the spectra of the last partition-count blocks, shared by
        // both slots.
        std::array<AlignedFloats, 2> history;
        std::int32_t position = 0;   // audio thread: samples of the current block received
        std::int32_t writeIndex = 0; // audio thread: history entry the next completed block goes to
    };

    struct Path
    {
        // The response's first 128 samples, last tap first, so that the head is a dot product
        // with the contiguous head history.
        std::array<float, headLength> headTapsReversed {};
        // Per level: partitionsInUse spectra of fftLength floats each.
        std::array<AlignedFloats, maximumLevels> partitionSpectra;
        std::array<std::int32_t, maximumLevels> partitionsInUse {};
    };

    struct Slot
    {
        std::int32_t pathCount = 0; // one path per channel
        std::array<Path, 2> paths;
        // Per level and output channel: the level's share of the current block period (P floats).
        std::array<std::array<AlignedFloats, 2>, maximumLevels> outputs;
    };

    // Staging, message thread.
    void sizePathSpectra (Path& path, std::int32_t length);
    void loadPath (Path& path, const float* samples, std::int32_t length);

    // Audio thread.
    void processSteady (float* const* channels, std::int32_t first, std::int32_t n) noexcept;
    void processSwitching (float* const* channels, std::int32_t n) noexcept;
    void beginSwitch() noexcept;
    void endPriming() noexcept;
    std::int32_t chunkLimit() const noexcept;
    void takeInput (float* const* channels, std::int32_t offset, std::int32_t count) noexcept;
    void renderSlot (int slot, int channel, float* out, std::int32_t count) noexcept;
    bool advance (std::int32_t count, bool bothSlots) noexcept;
    void completeBlock (std::int32_t level, bool bothSlots) noexcept;
    void computeLevelBlock (int slot, std::int32_t level, std::int32_t newest) noexcept;
    void finishTailBlock (int slot, std::array<AlignedFloats, 2>& accumulators, std::int32_t newest) noexcept;
    void accumulateTailPartition (int slot, std::array<AlignedFloats, 2>& accumulators,
                                  std::int32_t partition, std::int32_t historyIndex) noexcept;
    void spreadTailWork (int slot, std::int32_t count) noexcept;
    void primingWork (std::int32_t count) noexcept;
    void scheduleTailWork (int slot, std::array<AlignedFloats, 2>& sums, std::int32_t& done, std::int32_t& remainder,
                           std::int32_t newest, std::int32_t count) noexcept;
    void zero (std::array<AlignedFloats, 2>& accumulators) noexcept;
    std::int32_t historyEntry (std::int32_t level, std::int32_t index) const noexcept;

    // Configuration: prepare only.
    double sampleRate = 48000.0;
    std::int32_t channelCount = 2;
    std::int32_t maximumBlock = 512;
    bool prepared = false;
    bool tailSpreading = true;

    // Plan: written by prepare, read by both threads.
    std::array<Level, maximumLevels> levelState;
    std::array<LevelPlan, maximumLevels> plan {};
    std::int32_t levels = 0;
    std::int32_t tailLevel = -1;
    std::int32_t configuredCrossfadeLength = 1;
    bool mono = false;

    // The active slot belongs to the audio thread; the idle one to the message thread while the
    // state is steady, to the audio thread otherwise.
    std::array<Slot, 2> slots;

    // Audio thread.
    std::array<std::array<float, headLineLength>, 2> headLines {};
    AlignedFloats accumulator;                                    // spectrum sum of a level block
    AlignedFloats inverseScratch;                                 // a level block back in the time domain
    AlignedFloats mixScratch;                                     // the incoming slot's chunk during a crossfade
    std::array<std::array<AlignedFloats, 2>, 2> tailAccumulators; // per slot and channel
    std::array<AlignedFloats, 2> primingAccumulators;
    int activeSlot = 0; // written by the audio thread only while switching
    std::int32_t crossfadePosition = 0;
    std::int32_t crossfadeLength = 1;
    std::array<std::int32_t, 2> spreadPartitions {};
    std::array<std::int32_t, 2> spreadDone {};
    std::array<std::int32_t, 2> spreadRemainder {};
    std::int32_t primingDone = 0;
    std::int32_t primingRemainder = 0;
    std::int32_t primingHistoryIndex = 0;
    std::int32_t primingCountdown = 0;
    bool priming = false;
    bool newSlotTailRunning = false;
    bool fresh = true; // the tail level has not completed a block since prepare

    // The hand-over: the message thread stores switchRequested (release) once the idle slot is
    // complete; the audio thread stores switching, and steady (release) after the crossfade.
    std::atomic<int> state { steady }; // any thread (atomic)

    // Message thread.
    AlignedFloats stagingScratch;
    std::vector<std::vector<float>> stagedChannels;
    std::int32_t stagedChannelCount = 0;
    std::int32_t stagedLength = 0;
    bool pending = false;
};
} // namespace kestruneamp
