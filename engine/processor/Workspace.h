#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace kestruneamp
{
// The processor's memory of the user's settings: the live state, four stored state slots (the
// registers A to D) and per slot a bounded history of undo and redo steps. It keeps three kinds of
// change apart: changes that reach the parameters unannounced (knob drags, automation) are found
// by the timer and recorded once they have settled for 12 ticks; user edits wrapped in
// beginEdit/endEdit become one labelled step; changes the system makes itself, wrapped in
// beginChange/endChange, are never recorded. Message thread only; nothing locks. The busy flag
// only guards against re-entry, since replacing the live state notifies listeners that may call
// back in.
class Workspace
{
public:
    using GetLive = std::function<juce::ValueTree()>;
    using SetLive = std::function<void (const juce::ValueTree&)>;

    struct Step
    {
        static constexpr int settled = 0; // found by the timer, or when an edit or change opened
        static constexpr int slotStore = 4;
        static constexpr int edit = 6;

        juce::ValueTree tree; // the state to go back to
        juce::String label;
        int kind = settled;
    };

    struct History
    {
        std::deque<Step> undoSteps; // oldest first
        std::deque<Step> redoSteps; // oldest first
        juce::ValueTree baseline;   // the state the next recorded step restores
        juce::ValueTree lastSeen;   // the live state the previous tick saw
        int settleCount = 0;
    };

    // What onChange reports.
    static constexpr int changeSelect = 1;       // another slot became the active one
    static constexpr int changeUndo = 2;         // an undo step was taken
    static constexpr int changeRedo = 3;         // a redo step was taken
    static constexpr int changeStore = 4;        // a tree was stored into a slot
    static constexpr int changeStateApplied = 5; // a restored state replaced slots, live state and histories

    static constexpr int slotCount = 4;
    static constexpr int maxSteps = 64;
    static constexpr int settleTicks = 12;

    // getLive returns the live state as a new tree; setLive makes a tree the live state. Takes
    // the current state as the active slot's baseline.
    Workspace (GetLive getLive, SetLive setLive);

    // The processor's 30 Hz timer step.
    void tick();

    // The owner reports every change of the live state from now on (its parameters' values, its
    // tree) through liveStateTouched: a timer step then copies the live state only when it may
    // have changed since the step's last copy, and uses that copy otherwise. Without it every
    // step copies.
    void countLiveChanges() noexcept { changesCounted = true; }
    // The live state may have changed. Any thread (atomic).
    void liveStateTouched() noexcept { liveChanges.fetch_add (1); }
    // How often it may have changed so far. Any thread (atomic).
    std::uint64_t liveChangeCount() const noexcept { return liveChanges.load(); }
    // Whether the last timer step found the live state settled: equal to the baseline, with no
    // change still counting its quiet ticks.
    bool settled() const noexcept { return restingAtBaseline; }

    // A user edit: nested edits join the outermost, which records one step with its label.
    void beginEdit (const juce::String& label);
    void endEdit();
    void commitEdit();
    // Closes a user edit that is still open, at every level, and records it as its own step, so
    // that what the caller does next (a register switch, a preset load) is a step of its own and
    // the edit's later end closes nothing. Does nothing without an open edit.
    void commitOpenEdit();

    // A change the system makes by itself: never recorded. The outermost endChange counts a
    // change that altered the live state in revision.
    void beginChange();
    void endChange();
    // Ends a change that the system takes back itself before long (a pose of the console's web
    // export, whose run returns to the state it found): as endChange, but the steps to redo stay.
    void endPassingChange();

    void flushPending();
    void rebaseline();

    // Stores a tree into a slot as one labelled step of that slot.
    void storeSlot (int index, const juce::ValueTree& tree, const juce::String& label);

    // The registers: switch the active slot, copy one slot to another, step back and forth.
    void selectSlot (int index);
    void copySlot (int from, int to);
    void undo();
    void redo();

    // The saved form: "Workspace" with "Live" and "Snaps" (one "Snap" per slot).
    juce::ValueTree toTree() const;

    // Loads slots and live state from a "Workspace" tree; the histories are left alone. Only trees
    // of the live state's type are taken: a tree whose "Live" holds another type first is not
    // loaded at all, and a "Snap" holding another type leaves its slot empty.
    void load (const juce::ValueTree& tree);

    // Loads a restored "Workspace" tree as a fresh start: open gestures dropped, slots and live
    // state loaded, every history cleared. Does nothing while another operation runs, or for a
    // tree that load would not take.
    void restore (const juce::ValueTree& tree);

    // Drops open gestures, slots and histories and takes the live state as the new baseline.
    void reset();

    int activeSlot() const noexcept { return active; }
    const History& history (int slot) const { return histories[static_cast<size_t> (slot)]; }
    const History& activeHistory() const { return history (active); }
    const std::optional<juce::ValueTree>& slot (int index) const { return slots[static_cast<size_t> (index)]; }
    bool isBusy() const noexcept { return busy; }
    int editDepthNow() const noexcept { return editDepth; }
    int changeDepthNow() const noexcept { return changeDepth; }

    // The count of the live state's changes, and the count at which the state counts as clean
    // (set when a restored state is applied, and when a system change only restored what a clean
    // state already described).
    std::uint64_t revision() const noexcept { return revisionCount; }
    std::uint64_t savedRevision() const noexcept { return savedRevisionCount; }
    void markSaved() noexcept { savedRevisionCount = revisionCount; }

    // Called after every change of a history (a step recorded, taken or dropped, the redo list
    // emptied, the active slot switched, the histories cleared), timer steps included; the editors'
    // registers and undo buttons follow it. Message thread; whoever sets it clears it before it
    // goes away.
    std::function<void()> onHistoryChanged;
    // Called with what happened (changeSelect, changeUndo, changeRedo, changeStore, changeStateApplied), before
    // onHistoryChanged. Message thread, like onHistoryChanged.
    std::function<void (int kind)> onChange;

private:
    class BusyScope;

    History& currentHistory() { return histories[static_cast<size_t> (active)]; }
    void pushStep (History& history, Step step);
    void closeChange (bool dropRedo);
    void stepBetween (std::deque<Step> History::*from, std::deque<Step> History::*to);
    void clearHistories();
    void takeAsBaseline (History& history, const juce::ValueTree& state);
    juce::ValueTree liveForTick();

    bool loadable (const juce::ValueTree& tree) const;
    void historyChanged();
    void changed (int kind);

    const GetLive getLive;
    const SetLive setLive;
    const juce::Identifier stateType;                  // the live state's type
    std::vector<std::optional<juce::ValueTree>> slots; // the active slot's entry stays empty
    int active = 0;
    std::vector<History> histories;
    int editDepth = 0;
    int changeDepth = 0;
    juce::String label;
    juce::ValueTree changeBefore;
    bool busy = false;
    std::uint64_t revisionCount = 0;
    std::uint64_t savedRevisionCount = 0;

    // The timer step's copy of the live state and the change count it was taken at.
    bool changesCounted = false;
    std::atomic<std::uint64_t> liveChanges { 1 }; // any thread (atomic)
    std::uint64_t tickCopyChanges = 0;
    juce::ValueTree tickCopy;
    bool restingAtBaseline = false;
};
} // namespace kestruneamp
