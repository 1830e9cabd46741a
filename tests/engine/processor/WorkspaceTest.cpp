#include "processor/Workspace.h"

#include <gtest/gtest.h>

using kestruneamp::Workspace;

namespace
{
const juce::Identifier valueKey ("v");

// A live state of one number, "v", kept as the processor keeps its parameter state: the getter
// hands out copies and the setter takes a copy in.
class WorkspaceTest : public ::testing::Test
{
protected:
    void set (int v) { live.setProperty (valueKey, v, nullptr); }
    int value() const { return static_cast<int> (live.getProperty (valueKey)); }
    static juce::ValueTree stateOf (int v)
    {
        juce::ValueTree t ("state");
        t.setProperty (valueKey, v, nullptr);
        return t;
    }
    static int valueOf (const juce::ValueTree& t) { return static_cast<int> (t.getProperty (valueKey)); }

    void ticks (int count)
    {
        for (int i = 0; i < count; ++i)
            workspace.tick();
    }

    juce::ValueTree live = stateOf (0);
    std::function<void()> onSetLive;
    Workspace workspace {
        [this] { return live.createCopy(); },
        [this] (const juce::ValueTree& t) { live = t.createCopy(); if (onSetLive) onSetLive(); },
    };

    const Workspace::History& history() const { return workspace.activeHistory(); }
};
} // namespace

TEST_F (WorkspaceTest, recordsAnUnannouncedChangeOnTheThirteenthTickAfterItsLastMovement)
{
    for (int v = 1; v <= 60; ++v) // two seconds of movement without a pause
    {
        set (v);
        workspace.tick();
    }

    // The tick that saw the last movement was the first of thirteen.
    ticks (11);
    EXPECT_TRUE (history().undoSteps.empty());

    workspace.tick();
    ASSERT_EQ (history().undoSteps.size(), 1u);
    EXPECT_EQ (valueOf (history().undoSteps.back().tree), 0);
    EXPECT_EQ (history().undoSteps.back().kind, Workspace::Step::settled);
    EXPECT_TRUE (history().undoSteps.back().label.isEmpty());
}

TEST_F (WorkspaceTest, aPauseOfTwelveQuietTicksSplitsAMovementIntoTwoSteps)
{
    set (1);
    ticks (13);
    set (2);
    ticks (13);

    ASSERT_EQ (history().undoSteps.size(), 2u);
    EXPECT_EQ (valueOf (history().undoSteps[0].tree), 0);
    EXPECT_EQ (valueOf (history().undoSteps[1].tree), 1);
}

TEST_F (WorkspaceTest, keepsTheNewestSixtyFourStepsAndEveryNewStepEmptiesTheRedoList)
{
    for (int v = 1; v <= 70; ++v)
    {
        workspace.beginEdit ("Edit " + juce::String (v));
        set (v);
        workspace.endEdit();
    }

    ASSERT_EQ (history().undoSteps.size(), static_cast<size_t> (Workspace::maxSteps));
    EXPECT_EQ (valueOf (history().undoSteps.front().tree), 6);
    EXPECT_EQ (history().undoSteps.back().label, "Edit 70");

    workspace.undo();
    workspace.undo();
    EXPECT_EQ (value(), 68);
    EXPECT_EQ (history().redoSteps.size(), 2u);

    workspace.redo();
    EXPECT_EQ (value(), 69);

    workspace.beginEdit ("New");
    set (100);
    workspace.endEdit();
    EXPECT_TRUE (history().redoSteps.empty());
}

TEST_F (WorkspaceTest, nestedEditsRecordOneStepWithTheOutermostLabel)
{
    workspace.beginEdit ("Outer");
    workspace.beginEdit ("Middle");
    workspace.beginEdit ("Inner");
    set (5);
    workspace.endEdit();
    workspace.endEdit();
    EXPECT_TRUE (history().undoSteps.empty());
    workspace.endEdit();

    ASSERT_EQ (history().undoSteps.size(), 1u);
    EXPECT_EQ (history().undoSteps.back().label, "Outer");
    EXPECT_EQ (history().undoSteps.back().kind, Workspace::Step::edit);

    // An edit that changes nothing records nothing.
    workspace.beginEdit ("Nothing");
    workspace.endEdit();
    EXPECT_EQ (history().undoSteps.size(), 1u);
}

TEST_F (WorkspaceTest, aSilentChangeIsNeverRecordedAndEmptiesRedoOnlyWhenItChangedTheState)
{
    workspace.beginEdit ("Edit");
    set (1);
    workspace.endEdit();
    workspace.undo();
    ASSERT_EQ (history().redoSteps.size(), 1u);

    workspace.beginChange();
    workspace.endChange();
    EXPECT_EQ (history().redoSteps.size(), 1u);

    // A change the system takes back itself keeps them.
    workspace.beginChange();
    set (6);
    ticks (20);
    workspace.endPassingChange();
    ticks (20);
    EXPECT_TRUE (history().undoSteps.empty());
    EXPECT_EQ (history().redoSteps.size(), 1u);

    workspace.beginChange();
    set (7);
    ticks (20);
    workspace.endChange();
    ticks (20);

    EXPECT_TRUE (history().undoSteps.empty());
    EXPECT_TRUE (history().redoSteps.empty());
}

TEST_F (WorkspaceTest, countsASilentChangeOnceWhenItsOutermostEndFindsTheStateAltered)
{
    workspace.beginChange();
    workspace.endChange();
    EXPECT_EQ (workspace.revision(), 0u);

    workspace.beginChange();
    workspace.beginChange();
    set (4);
    workspace.endChange();
    EXPECT_EQ (workspace.revision(), 0u);
    workspace.endChange();
    EXPECT_EQ (workspace.revision(), 1u);

    workspace.markSaved();
    workspace.beginEdit ("Pick device");
    workspace.beginChange();
    set (5);
    workspace.endChange();
    workspace.endEdit();
    EXPECT_EQ (workspace.revision(), 2u);
    EXPECT_EQ (workspace.savedRevision(), 1u);
}

TEST_F (WorkspaceTest, aSilentChangeInsideAnEditBecomesPartOfTheEdit)
{
    workspace.beginEdit ("Pick device");
    workspace.beginChange();
    set (3);
    workspace.endChange();
    workspace.endEdit();

    ASSERT_EQ (history().undoSteps.size(), 1u);
    EXPECT_EQ (history().undoSteps.back().label, "Pick device");
    EXPECT_EQ (valueOf (history().undoSteps.back().tree), 0);
}

TEST_F (WorkspaceTest, storingIntoTheActiveSlotIsOneLabelledStep)
{
    workspace.storeSlot (0, stateOf (9), "Load Bright");
    EXPECT_EQ (value(), 9);
    ASSERT_EQ (history().undoSteps.size(), 1u);
    EXPECT_EQ (history().undoSteps.back().label, "Load Bright");
    EXPECT_EQ (history().undoSteps.back().kind, Workspace::Step::slotStore);

    workspace.storeSlot (0, stateOf (9), "Load Bright"); // unchanged: no step
    EXPECT_EQ (history().undoSteps.size(), 1u);

    workspace.storeSlot (4, stateOf (1), "Out of range");
    workspace.storeSlot (1, juce::ValueTree(), "Invalid");
    EXPECT_FALSE (workspace.slot (1).has_value());
}

TEST_F (WorkspaceTest, storingIntoAnotherSlotGivesThatSlotItsOwnStep)
{
    workspace.storeSlot (2, stateOf (4), "First");
    ASSERT_TRUE (workspace.slot (2).has_value());
    EXPECT_TRUE (workspace.history (2).undoSteps.empty()); // an empty slot stores without a step

    workspace.storeSlot (2, stateOf (4), "Same");
    EXPECT_TRUE (workspace.history (2).undoSteps.empty());

    workspace.storeSlot (2, stateOf (8), "Second");
    ASSERT_EQ (workspace.history (2).undoSteps.size(), 1u);
    EXPECT_EQ (valueOf (workspace.history (2).undoSteps.back().tree), 4);

    workspace.selectSlot (2);
    EXPECT_EQ (value(), 8);
    workspace.undo();
    EXPECT_EQ (value(), 4);
}

TEST_F (WorkspaceTest, switchingToAnEmptySlotKeepsTheLiveStateAndSwitchingBackRestoresTheFirst)
{
    set (3);
    workspace.selectSlot (1);
    EXPECT_EQ (workspace.activeSlot(), 1);
    EXPECT_EQ (value(), 3);
    ASSERT_TRUE (workspace.slot (0).has_value());
    EXPECT_FALSE (workspace.slot (1).has_value());

    set (11);
    workspace.selectSlot (0);
    EXPECT_EQ (value(), 3);
    ASSERT_TRUE (workspace.slot (1).has_value());
    EXPECT_EQ (valueOf (*workspace.slot (1)), 11);

    workspace.copySlot (1, 2);
    ASSERT_TRUE (workspace.slot (2).has_value());
    EXPECT_EQ (valueOf (*workspace.slot (2)), 11);
}

TEST_F (WorkspaceTest, aChangeNotYetSettledWhenTheSlotChangesIsRecordedInItsOwnSlot)
{
    workspace.tick();
    set (5);
    ticks (3);
    workspace.selectSlot (1);
    workspace.selectSlot (0);
    EXPECT_EQ (value(), 5);

    workspace.undo();
    EXPECT_EQ (value(), 0);
    workspace.redo();
    EXPECT_EQ (value(), 5);
}

TEST_F (WorkspaceTest, savesItsSlotsAsATreeAndLoadsThemBack)
{
    set (1);
    workspace.storeSlot (3, stateOf (33), {});
    const auto saved = workspace.toTree();

    EXPECT_EQ (saved.getType().toString(), "Workspace");
    EXPECT_EQ (static_cast<int> (saved.getProperty ("schema")), 1);
    EXPECT_EQ (static_cast<int> (saved.getProperty ("count")), 4);
    EXPECT_EQ (valueOf (saved.getChildWithName ("Live").getChild (0)), 1);
    const auto snaps = saved.getChildWithName ("Snaps");
    ASSERT_EQ (snaps.getNumChildren(), 4);
    EXPECT_EQ (snaps.getChild (0).getNumChildren(), 0); // the active slot lives in "Live"
    EXPECT_EQ (valueOf (snaps.getChild (3).getChild (0)), 33);

    auto other = saved.createCopy();
    other.setProperty ("active", 7, nullptr); // out of range: slot 0
    other.getChildWithName ("Live").getChild (0).setProperty (valueKey, 50, nullptr);
    other.getChildWithName ("Snaps").getChild (0).appendChild (stateOf (99), nullptr); // the active slot's snap is ignored

    set (2);
    workspace.load (other);
    EXPECT_EQ (workspace.activeSlot(), 0);
    EXPECT_EQ (value(), 50);
    EXPECT_FALSE (workspace.slot (0).has_value());
    EXPECT_EQ (valueOf (*workspace.slot (3)), 33);

    workspace.load (stateOf (5)); // not a workspace tree
    EXPECT_EQ (value(), 50);
}

TEST_F (WorkspaceTest, takesOnlyTreesOfTheLiveStatesType)
{
    workspace.storeSlot (1, stateOf (11), {});
    auto saved = workspace.toTree();
    saved.getChildWithName ("Snaps").getChild (2).appendChild (juce::ValueTree ("PARAM"), nullptr);
    saved.getChildWithName ("Snaps").getChild (3).appendChild (stateOf (33), nullptr);

    auto foreignLive = saved.createCopy();
    auto live = foreignLive.getChildWithName ("Live");
    live.removeAllChildren (nullptr);
    live.appendChild (juce::ValueTree ("Other"), nullptr);

    set (5);
    workspace.load (foreignLive); // refused whole: nothing changes
    workspace.restore (foreignLive);
    EXPECT_EQ (value(), 5);
    EXPECT_EQ (valueOf (*workspace.slot (1)), 11);
    EXPECT_FALSE (workspace.slot (3).has_value());

    workspace.load (saved); // the foreign slot is left empty
    EXPECT_EQ (value(), 0);
    EXPECT_FALSE (workspace.slot (2).has_value());
    EXPECT_EQ (valueOf (*workspace.slot (3)), 33);
}

TEST_F (WorkspaceTest, anOperationEnteredWhileAnotherRunsReturnsWithoutEffect)
{
    workspace.beginEdit ("Edit");
    set (1);
    workspace.endEdit();

    // The live state's listeners call back into the workspace while an undo replaces the state.
    int calls = 0;
    onSetLive = [this, &calls] {
        ++calls;
        workspace.tick();
        workspace.beginChange();
        workspace.beginEdit ("Re-entered");
        workspace.undo();
        workspace.selectSlot (3);
    };

    workspace.undo();
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (value(), 0);
    EXPECT_EQ (workspace.changeDepthNow(), 0);
    EXPECT_EQ (workspace.editDepthNow(), 0);
    EXPECT_EQ (workspace.activeSlot(), 0);
    EXPECT_EQ (history().redoSteps.size(), 1u);
    EXPECT_FALSE (workspace.isBusy());
}

TEST_F (WorkspaceTest, restoreAndResetStartFreshHistories)
{
    workspace.storeSlot (1, stateOf (4), {});
    workspace.beginEdit ("Open");
    set (6);

    auto saved = workspace.toTree();
    workspace.restore (saved);
    EXPECT_EQ (workspace.editDepthNow(), 0);
    EXPECT_TRUE (history().undoSteps.empty());
    EXPECT_EQ (valueOf (*workspace.slot (1)), 4);

    workspace.reset();
    EXPECT_FALSE (workspace.slot (1).has_value());
    EXPECT_EQ (workspace.activeSlot(), 0);
    EXPECT_EQ (valueOf (history().baseline), 6);
}

TEST_F (WorkspaceTest, reportsEveryHistoryChangeAndWhatHappened)
{
    std::vector<int> kinds;
    int historyChanges = 0;
    workspace.onChange = [&] (int kind) { kinds.push_back (kind); };
    workspace.onHistoryChanged = [&] {
        ++historyChanges;
        EXPECT_FALSE (workspace.activeHistory().baseline.isEquivalentTo (juce::ValueTree())); // a consistent state
    };

    // Each row: what is done, the kinds it reports and the history changes it makes.
    const std::vector<std::tuple<const char*, std::function<void()>, std::vector<int>, int>> rows {
        { "timer step", [&] { set (1); ticks (13); }, {}, 1 },
        { "quiet ticks", [&] { ticks (30); }, {}, 0 },
        { "edit", [&] { workspace.beginEdit ("Knob"); set (2); workspace.endEdit(); }, {}, 1 },
        { "empty edit", [&] { workspace.beginEdit ("Knob"); workspace.endEdit(); }, {}, 0 },
        { "undo", [&] { workspace.undo(); }, { Workspace::changeUndo }, 1 },
        { "redo", [&] { workspace.redo(); }, { Workspace::changeRedo }, 1 },
        { "redo with nothing to redo", [&] { workspace.redo(); }, {}, 0 },
        { "undo after an unrecorded change", [&] { set (3); workspace.undo(); }, { Workspace::changeUndo }, 2 },
        { "silent change dropping redo", [&] { workspace.beginChange(); set (9); workspace.endChange(); }, {}, 1 },
        { "silent change", [&] { workspace.beginChange(); set (8); workspace.endChange(); }, {}, 0 },
        { "store", [&] { workspace.storeSlot (0, stateOf (4), "Load x"); }, { Workspace::changeStore }, 1 },
        { "store of the same state", [&] { workspace.storeSlot (0, stateOf (4), "Load x"); }, {}, 0 },
        { "copy into a never-filled slot", [&] { workspace.copySlot (0, 2); }, { Workspace::changeStore }, 1 },
        { "select", [&] { workspace.selectSlot (2); }, { Workspace::changeSelect }, 1 },
        { "restore", [&] { workspace.restore (workspace.toTree()); }, { Workspace::changeStateApplied }, 1 },
        { "reset", [&] { workspace.reset(); }, {}, 1 },
    };

    for (const auto& [what, action, expectedKinds, expectedChanges] : rows)
    {
        kinds.clear();
        historyChanges = 0;
        action();
        EXPECT_EQ (kinds, expectedKinds) << what;
        EXPECT_EQ (historyChanges, expectedChanges) << what;
    }
}

TEST_F (WorkspaceTest, undoReachesBackSixtyFourEditsAndRedoFollowsOnlyRecordedSteps)
{
    for (int v = 1; v <= 70; ++v)
    {
        workspace.beginEdit ("Knob");
        set (v);
        workspace.endEdit();
    }

    for (int i = 0; i < 64; ++i)
        workspace.undo();
    EXPECT_EQ (value(), 6);
    workspace.undo();
    EXPECT_EQ (value(), 6);

    // An undo then an edit: nothing left to redo.
    workspace.redo();
    EXPECT_EQ (value(), 7);
    workspace.beginEdit ("Knob");
    set (100);
    workspace.endEdit();
    EXPECT_TRUE (history().redoSteps.empty());

    // Redo right after a change no step holds yet: recording it empties the redo list first.
    workspace.undo();
    set (200);
    workspace.redo();
    EXPECT_EQ (value(), 200);
}

TEST_F (WorkspaceTest, aCopyIntoANeverFilledSlotGivesThatSlotNoStep)
{
    set (5);
    workspace.copySlot (0, 3);
    ASSERT_TRUE (workspace.slot (3).has_value());
    EXPECT_EQ (valueOf (*workspace.slot (3)), 5);
    EXPECT_TRUE (workspace.history (3).undoSteps.empty());

    set (6);
    workspace.copySlot (0, 3);
    EXPECT_EQ (workspace.history (3).undoSteps.size(), 1u);
}

// With its owner counting every change of the live state, a timer step copies the live state only
// after a change: at rest the steps copy nothing, and a change is still recorded on the thirteenth
// step after it, as without counting.
TEST (WorkspaceCounting, aStepCopiesTheLiveStateOnlyAfterACountedChangeAndStillRecordsIt)
{
    auto live = juce::ValueTree ("state").setProperty ("v", 0, nullptr);
    int copies = 0;
    Workspace workspace {
        [&] {
            ++copies;
            return live.createCopy();
        },
        [&] (const juce::ValueTree& t) { live = t.createCopy(); },
    };
    workspace.countLiveChanges();

    for (int i = 0; i < 20; ++i)
        workspace.tick();
    copies = 0;
    for (int i = 0; i < 20; ++i)
        workspace.tick();
    EXPECT_EQ (copies, 0) << "copies at rest";
    EXPECT_TRUE (workspace.settled());

    live.setProperty ("v", 7, nullptr);
    workspace.liveStateTouched();
    workspace.tick();
    EXPECT_EQ (copies, 1);
    EXPECT_FALSE (workspace.settled());
    for (int i = 0; i < 11; ++i)
        workspace.tick();
    EXPECT_TRUE (workspace.activeHistory().undoSteps.empty());
    workspace.tick();
    ASSERT_EQ (workspace.activeHistory().undoSteps.size(), 1u);
    EXPECT_EQ (static_cast<int> (workspace.activeHistory().undoSteps.back().tree.getProperty ("v")), 0);
    EXPECT_EQ (copies, 1) << "copies while the change settled";
    EXPECT_TRUE (workspace.settled());
}
