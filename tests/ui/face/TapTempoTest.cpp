#include "face/TapTempo.h"

#include "WidgetHarness.h"
#include "processor/Workspace.h"

#include <gtest/gtest.h>

using kestruneamp::Workspace;
using kestruneamp::face::TapTempo;

namespace
{
// A workspace over a tree with one "bpm" property that the tests set as the tempo.
struct TempoState
{
    juce::ValueTree live { "State" };
    Workspace workspace { [this] { return live.createCopy(); }, [this] (const juce::ValueTree& tree) { live.copyPropertiesAndChildrenFrom (tree, nullptr); } };
};

// Taps at the given gaps (the first tap at 0) and returns what each tap gave (0 for none).
std::vector<int> tapAt (TapTempo& tempo, Workspace& ws, kestrune::testing::ManualClock& clock, const std::vector<double>& gaps)
{
    std::vector<int> given { tempo.tap (ws).value_or (0) };
    for (const auto gap : gaps)
    {
        clock.advanceMs (gap);
        given.push_back (tempo.tap (ws).value_or (0));
    }
    return given;
}
} // namespace

TEST (TapTempo, eachTapAfterTheFirstGivesTheMeanOfTheLastFourGapsWithinTheTempoRange)
{
    const struct
    {
        std::vector<double> gaps;
        std::vector<int> given;
    } cases[] {
        { { 500, 500 }, { 0, 120, 120 } },
        { { 1600 }, { 0, 40 } },                                         // 37.5 BPM
        { { 200 }, { 0, 240 } },                                         // 300 BPM
        { { 500, 500, 500, 500, 250 }, { 0, 120, 120, 120, 120, 137 } }, // 437.5 ms once the first gap drops
        { { 500, 2500, 400 }, { 0, 120, 0, 133 } },                      // a gap above 2 s is not counted
        { { 333 }, { 0, 180 } },                                         // 180.18
    };
    for (const auto& c : cases)
    {
        kestrune::testing::ManualClock clock;
        TempoState state;
        TapTempo tempo;
        EXPECT_EQ (tapAt (tempo, state.workspace, clock, c.gaps), c.given);
        EXPECT_LE (tempo.gaps().size(), 4u);
    }
}

TEST (TapTempo, aRunIsOneLabelledStepFromItsFirstTapToItsEnd)
{
    kestrune::testing::ManualClock clock;
    TempoState state;
    TapTempo tempo;
    auto& ws = state.workspace;
    EXPECT_FALSE (tempo.end (ws));

    tempo.tap (ws);
    EXPECT_TRUE (tempo.isActive());
    EXPECT_EQ (state.workspace.editDepthNow(), 1);
    for (const int bpm : { 120, 125 })
    {
        clock.advanceMs (480);
        tempo.tap (ws);
        state.live.setProperty ("bpm", bpm, nullptr);
    }
    EXPECT_TRUE (state.workspace.activeHistory().undoSteps.empty());

    EXPECT_TRUE (tempo.end (ws));
    EXPECT_FALSE (tempo.isActive());
    EXPECT_TRUE (tempo.gaps().empty());
    ASSERT_EQ (state.workspace.activeHistory().undoSteps.size(), 1u);
    EXPECT_EQ (state.workspace.activeHistory().undoSteps.back().label, "Tap tempo");

    // The next tap opens a new run: its own first tempo needs a second tap.
    clock.advanceMs (100);
    EXPECT_FALSE (tempo.tap (ws).has_value());
    clock.advanceMs (600);
    EXPECT_EQ (tempo.tap (ws), 100);
}
