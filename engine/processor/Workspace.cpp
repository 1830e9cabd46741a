#include "Workspace.h"

#include "SavedState.h"

namespace kestruneamp
{
namespace
{
// Two trees hold the same state when they are the very same tree, or both are valid and
// equivalent (type, properties and children in order).
bool differs (const juce::ValueTree& a, const juce::ValueTree& b)
{
    const bool same = a == b || (a.isValid() && b.isValid() && a.isEquivalentTo (b));
    return ! same;
}

using savedstate::liveType;
using savedstate::workspaceType;

const juce::Identifier snapsType ("Snaps");
const juce::Identifier snapType ("Snap");
const juce::Identifier schemaKey ("schema");
const juce::Identifier countKey ("count");
const juce::Identifier activeKey ("active");
const juce::Identifier indexKey ("i");
} // namespace

// Marks the Workspace busy for the scope; restores the previous mark, so operations that call
// each other keep it set until the outermost one ends.
class Workspace::BusyScope
{
public:
    explicit BusyScope (Workspace& w) : workspace (w), wasBusy (w.busy) { workspace.busy = true; }
    ~BusyScope() { workspace.busy = wasBusy; }

private:
    Workspace& workspace;
    const bool wasBusy;
};

Workspace::Workspace (GetLive getLiveState, SetLive setLiveState)
    : getLive (std::move (getLiveState)), setLive (std::move (setLiveState)), stateType (getLive().getType()),
      slots (slotCount), histories (slotCount)
{
    rebaseline();
}

void Workspace::historyChanged()
{
    if (onHistoryChanged)
        onHistoryChanged();
}

void Workspace::changed (int kind)
{
    if (onChange)
        onChange (kind);
}

void Workspace::pushStep (History& h, Step step)
{
    h.undoSteps.push_back (std::move (step));
    while (h.undoSteps.size() > static_cast<size_t> (maxSteps))
        h.undoSteps.pop_front();

    h.redoSteps.clear();
}

void Workspace::takeAsBaseline (History& h, const juce::ValueTree& state)
{
    h.lastSeen = state;
    h.baseline = state;
    h.settleCount = 0;
}

void Workspace::rebaseline()
{
    takeAsBaseline (currentHistory(), getLive());
}

void Workspace::flushPending()
{
    auto& h = currentHistory();

    if (changeDepth > 0 || ! h.baseline.isValid())
        return;

    const auto current = getLive();
    if (! differs (current, h.baseline))
        return;

    pushStep (h, { h.baseline, {}, Step::settled });
    takeAsBaseline (h, current);
    historyChanged();
}

// The live state as the timer step sees it. Read before the copy, a change that lands during it
// makes the next step copy again, so no change is missed; the copy's own writing of the
// parameters' values into the tree counts as one such change.
juce::ValueTree Workspace::liveForTick()
{
    if (! changesCounted)
        return getLive();

    const auto changes = liveChanges.load();
    if (changes != tickCopyChanges || ! tickCopy.isValid())
    {
        tickCopy = getLive();
        tickCopyChanges = changes;
    }
    return tickCopy;
}

void Workspace::tick()
{
    if (busy)
        return;

    const BusyScope scope (*this);
    auto& h = currentHistory();
    const auto current = liveForTick();
    restingAtBaseline = false;

    if (! h.baseline.isValid())
    {
        takeAsBaseline (h, current);
        return;
    }

    if (changeDepth > 0)
    {
        // A silent change moves the baseline along, unless it runs inside a user edit.
        if (editDepth == 0)
            takeAsBaseline (h, current);
        return;
    }

    if (editDepth > 0)
    {
        h.lastSeen = current; // the edit keeps its baseline
        return;
    }

    if (differs (current, h.lastSeen))
    {
        h.lastSeen = current; // still moving
        h.settleCount = 0;
        return;
    }

    // The same state: from now on the step's own copy stands for it, so that while nothing
    // changes the next steps compare it by identity instead of property by property.
    h.lastSeen = current;
    if (! differs (current, h.baseline))
    {
        h.baseline = current;
        restingAtBaseline = true;
        return;
    }

    if (++h.settleCount >= settleTicks)
    {
        pushStep (h, { h.baseline, {}, Step::settled });
        h.baseline = current;
        h.settleCount = 0;
        restingAtBaseline = true;
        historyChanged();
    }
}

void Workspace::beginEdit (const juce::String& editLabel)
{
    if (busy)
        return;

    if (editDepth++ == 0)
    {
        flushPending();
        rebaseline();
        label = editLabel;
    }
}

void Workspace::endEdit()
{
    if (busy || editDepth <= 0)
        return;

    if (--editDepth == 0)
        commitEdit();
}

void Workspace::commitEdit()
{
    auto& h = currentHistory();

    if (changeDepth < 1 && h.baseline.isValid())
    {
        const auto current = getLive();

        if (differs (current, h.baseline))
        {
            pushStep (h, { h.baseline, label, Step::edit });
            takeAsBaseline (h, current);
            historyChanged();
        }
    }

    label = {};
}

// The register and history operations and the preset services first close a user edit that is
// still open; the busy mark keeps listeners of the recorded step from calling back in.
void Workspace::commitOpenEdit()
{
    if (editDepth > 0)
    {
        const BusyScope scope (*this);
        editDepth = 0;
        commitEdit();
    }
}

void Workspace::beginChange()
{
    if (busy)
        return;

    if (changeDepth == 0)
    {
        if (editDepth == 0)
            flushPending();
        changeBefore = getLive();
    }

    ++changeDepth;
}

void Workspace::endChange()
{
    closeChange (true);
}

void Workspace::endPassingChange()
{
    closeChange (false);
}

void Workspace::closeChange (bool dropRedo)
{
    if (busy || changeDepth <= 0)
        return;

    if (--changeDepth > 0)
        return;

    // The steps to redo no longer fit a state the system has changed for good.
    bool redoDropped = false;
    if (changeBefore.isValid() && differs (getLive(), changeBefore))
    {
        redoDropped = dropRedo && ! currentHistory().redoSteps.empty();
        if (dropRedo)
            currentHistory().redoSteps.clear();
        ++revisionCount;
    }

    // Outside an edit the change joins the baseline; inside one it joins the edit's step.
    if (editDepth == 0)
        rebaseline();

    if (redoDropped)
        historyChanged();
}

void Workspace::storeSlot (int index, const juce::ValueTree& tree, const juce::String& stepLabel)
{
    if (index < 0 || index >= slotCount || ! tree.isValid())
        return;

    const BusyScope scope (*this);

    if (index == active)
    {
        flushPending();
        const auto before = getLive();
        setLive (tree);
        const auto after = getLive();

        if (differs (after, before))
        {
            takeAsBaseline (currentHistory(), after);
            if (changeDepth < 1)
            {
                pushStep (currentHistory(), { before, stepLabel, Step::slotStore });
                changed (changeStore);
                historyChanged();
            }
        }
        return;
    }

    flushPending();
    auto& held = slots[static_cast<size_t> (index)];

    if (held && ! differs (*held, tree))
        return;

    if (changeDepth < 1)
    {
        if (held)
            pushStep (histories[static_cast<size_t> (index)], { *held, stepLabel, Step::slotStore });
    }
    else
    {
        histories[static_cast<size_t> (index)].redoSteps.clear();
    }

    held = tree.createCopy();

    if (changeDepth < 1)
    {
        changed (changeStore);
        historyChanged();
    }
}

void Workspace::selectSlot (int index)
{
    if (busy || index < 0 || index >= slotCount || index == active)
        return;

    const BusyScope scope (*this);

    commitOpenEdit();

    flushPending();
    slots[static_cast<size_t> (active)] = getLive();
    active = index;

    // A switch to an empty slot keeps the live state: the new slot starts as a copy of the old.
    if (auto& held = slots[static_cast<size_t> (index)])
    {
        const auto tree = *held;
        held.reset();
        setLive (tree);
    }

    rebaseline();
    changed (changeSelect);
    historyChanged();
}

void Workspace::copySlot (int from, int to)
{
    if (busy || from == to || from < 0 || from >= slotCount)
        return;

    const BusyScope scope (*this);

    commitOpenEdit();

    const auto& source = slots[static_cast<size_t> (from)];
    storeSlot (to, from == active ? getLive() : source.value_or (juce::ValueTree()), {});
}

void Workspace::undo()
{
    stepBetween (&History::undoSteps, &History::redoSteps);
}

void Workspace::redo()
{
    stepBetween (&History::redoSteps, &History::undoSteps);
}

// Takes the newest step off one list of the active history, keeps the live state on the other
// list in its place and goes back to the step's state.
void Workspace::stepBetween (std::deque<Step> History::*from, std::deque<Step> History::*to)
{
    if (busy)
        return;

    const BusyScope scope (*this);

    commitOpenEdit();

    flushPending();
    auto& h = currentHistory();
    auto& taken = h.*from;
    auto& kept = h.*to;

    if (taken.empty())
        return;

    auto step = std::move (taken.back());
    taken.pop_back();

    kept.push_back ({ getLive(), step.label, step.kind });
    while (kept.size() > static_cast<size_t> (maxSteps))
        kept.pop_front();

    setLive (step.tree);
    rebaseline();
    changed (from == &History::undoSteps ? changeUndo : changeRedo);
    historyChanged();
}

juce::ValueTree Workspace::toTree() const
{
    juce::ValueTree root (workspaceType);
    root.setProperty (schemaKey, 1, nullptr);
    root.setProperty (countKey, slotCount, nullptr);
    root.setProperty (activeKey, juce::jlimit (0, slotCount - 1, active), nullptr);

    juce::ValueTree live (liveType);
    live.appendChild (getLive(), nullptr);
    root.appendChild (live, nullptr);

    juce::ValueTree snaps (snapsType);
    for (int i = 0; i < slotCount; ++i)
    {
        juce::ValueTree snap (snapType);
        snap.setProperty (indexKey, i, nullptr);

        if (i != active)
            if (const auto& stored = slots[static_cast<size_t> (i)])
                snap.appendChild (stored->createCopy(), nullptr);

        snaps.appendChild (snap, nullptr);
    }
    root.appendChild (snaps, nullptr);
    return root;
}

// A "Workspace" tree whose "Live" holds no tree, or one of another type first, is not loaded.
bool Workspace::loadable (const juce::ValueTree& tree) const
{
    const auto live = tree.getChildWithName (liveType);
    return tree.hasType (workspaceType) && (live.getNumChildren() == 0 || live.getChild (0).hasType (stateType));
}

void Workspace::load (const juce::ValueTree& tree)
{
    if (! loadable (tree))
        return;

    active = tree.hasProperty (activeKey) ? savedstate::wholeNumber (tree.getProperty (activeKey)) : 0;
    if (active < 0 || active >= slotCount)
        active = 0;

    for (auto& stored : slots)
        stored.reset();

    for (const auto& snap : tree.getChildWithName (snapsType))
    {
        const auto i = snap.hasProperty (indexKey) ? savedstate::wholeNumber (snap.getProperty (indexKey)) : -1;

        if (i >= 0 && i < slotCount && i != active && snap.getNumChildren() > 0 && snap.getChild (0).hasType (stateType))
            slots[static_cast<size_t> (i)] = snap.getChild (0).createCopy();
    }

    slots[static_cast<size_t> (active)].reset();

    const auto live = tree.getChildWithName (liveType);
    if (live.getNumChildren() > 0)
        setLive (live.getChild (0).createCopy());
}

void Workspace::restore (const juce::ValueTree& tree)
{
    if (busy)
        return;

    const BusyScope scope (*this);

    if (! loadable (tree) || tree.getChildWithName (liveType).getNumChildren() == 0)
        return;

    editDepth = 0;
    changeDepth = 0;
    label = {};
    load (tree);
    clearHistories();
    rebaseline();
    changed (changeStateApplied);
    historyChanged();
}

void Workspace::clearHistories()
{
    for (auto& h : histories)
        h = History {};
}

void Workspace::reset()
{
    if (busy)
        return;

    editDepth = 0;
    changeDepth = 0;
    label = {};
    active = 0;

    for (auto& stored : slots)
        stored.reset();

    clearHistories();
    rebaseline();
    historyChanged();
}
} // namespace kestruneamp
