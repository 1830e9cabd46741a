#pragma once

#include "RestoreQueue.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace kestruneamp
{
class AmpProcessor;
class CabinetChoice;

// The processor's saved state: the blob the host gets, built ahead of time on the message thread
// and handed out under a lock from any thread; the restore of a blob the host hands back, queued
// for the message thread and applied there in the order the blobs came, with the host's own
// bytes standing in until then; the tree steps a restore and the preset loads run; and the preset
// form of the live state. Owned by the processor, whose parameter state, workspace and selection
// services it works with; message thread unless marked.
class SavedStateKeeper
{
public:
    SavedStateKeeper (AmpProcessor& owner, CabinetChoice& cabinet);

    //==============================================================================
    // Save.

    // The host's get-state call; any thread. On the message thread, with no restore waiting, the
    // selections are synced, the device selection stored and the blob rebuilt first.
    void save (juce::MemoryBlock& destination);
    // Rebuilds the cached blob: with force at once, else at most every tenth call and only after
    // a change. Nothing while a restore waits: the blob is the host's own until it has run.
    void refreshStateBlob (bool force);
    void embedCabIrs (juce::ValueTree& tree) const;
    void tagProduct (juce::ValueTree& tree) const;
    // A copy of the live state without what only makes sense on this machine.
    juce::ValueTree presetState();

    //==============================================================================
    // Restore.

    // The host's set-state call after the processor noted it; any thread. A blob the processor
    // accepts is kept as the cached blob and its tree queued for the message thread, applied at
    // once on it; a host's thread waits for it there (MessageThreadCall.h).
    void restore (const void* data, int sizeInBytes);
    // Applies an accepted tree: its files, tags, migration, cabinet defaults and cabinet choices,
    // then the slots and live state of a "Workspace" or the live state of a bare "state".
    void applyState (juce::ValueTree tree);
    bool chainMatches (const juce::ValueTree& tree) const;
    void restoreEmbeddedIrs (juce::ValueTree& tree);
    void migrateLegacyState (juce::ValueTree& tree) const;
    void applyCabDefaults (juce::ValueTree& tree);

    //==============================================================================
    // The parameter tree or the state outside it changed; any thread (atomic).
    void markDirty() noexcept { dirty.exchange (true); }
    bool isDirty() const noexcept { return dirty.load(); }
    // Restores accepted and not yet applied; any thread (atomic).
    int pendingRestores() const noexcept { return waiting.load(); }
    // The destructor's step: restores posted to the message thread find the keeper gone and do
    // nothing.
    void dropPostedRestores() noexcept { alive.reset(); }

    // Before the wrapper releases the processor or takes it down: accepted restores wait in their
    // queue from now on, and one being applied on the message thread has ended when this returns,
    // so no restore's notifications reach a wrapper listener that a host's thread takes away.
    // resumeRestores applies the waiting ones on the message thread. Any thread.
    void holdRestores();
    void resumeRestores();

private:
    void applyPendingRestores();
    void postPendingRestores();
    // The VST3 wrapper keeps the bypass in data of its own beside the processor's blob; the LV2
    // wrapper keeps nothing beside it, so there the blob carries "bypass" while it is on.
    bool carriesBypass() const noexcept;

    AmpProcessor& owner;
    CabinetChoice& cabinet;

    std::atomic<bool> dirty { true }; // any thread (atomic): set by every change of the parameter tree
    std::atomic<int> waiting { 0 };   // any thread (atomic): accepted, not yet applied
    juce::CriticalSection blobMutex;  // recursive, priority-inheriting
    juce::MemoryBlock blob;           // any thread, under blobMutex
    int blobActiveSlot = -1;
    std::vector<juce::ValueTree> blobSlotTrees; // the very slot trees of the last build
    bool blobBypass = false;                    // the bypass the last build carried
    int blobTicks = 0;
    RestoreQueue queue; // any thread (its own lock)
    bool applying = false;
    std::atomic<bool> held { false };                       // any thread (atomic)
    std::mutex applyingMutex;                               // held while restores are applied (message thread)
    std::shared_ptr<int> alive = std::make_shared<int> (0); // posted restores hold it weakly
};
} // namespace kestruneamp
