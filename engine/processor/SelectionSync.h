#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace kestruneamp
{
class AmpProcessor;
class CabinetChoice;

// The processor's selection sync: on every timer tick, at the end of a preparation and before a
// save, the amp block, the noise gate and the cabinet are brought in line with the parameters,
// one small step at a time, each step comparing with what it applied last (the amp block keeps
// its own last-applied values); the amp block's background jobs are started on the capture pool;
// and the amp blend is handed to the rig player. Owned by the processor; message thread, except
// for a preparation on a host thread, which only restages the cabinet.
class SelectionSync
{
public:
    SelectionSync (AmpProcessor& owner, juce::ThreadPool& capturePool, CabinetChoice& cabinet);

    // Brings the amp block, the gate and the cabinet in line with the parameters and starts the
    // amp block's jobs. Quiet when nothing changed.
    void syncSelections();
    // Hands the amp blend's wet amount and crossover to the rig player, under the blend mutex.
    // Any thread: only the message thread arms the captured block's fits with it.
    void updateAmpBlend();

    // 0 or 1: the loaded unit's selector named "boost", which keeps the processor's boost off;
    // -1 for none. Any thread (atomic).
    std::int32_t boostSelector() const noexcept { return boostSelectorIndex.load (std::memory_order_relaxed); }

private:
    AmpProcessor& owner;
    juce::ThreadPool& capturePool;
    CabinetChoice& cabinet;

    std::mutex blendMutex;                               // the amp blend handed to the player
    std::atomic<std::int32_t> boostSelectorIndex { -1 }; // written by the sync; any thread (atomic)
    bool lastBoost = false;                              // the processor's boost last applied
};
} // namespace kestruneamp
