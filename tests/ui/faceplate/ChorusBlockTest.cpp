#include "FaceplateTestProcessor.h"
#include "MenuCatcher.h"
#include "SyntheticInput.h"
#include "faceplate/ChorusBlock.h"

#include <gtest/gtest.h>

using kestrune::testing::chainProduct;
using kestrune::testing::setPlain;

namespace
{
struct ChorusPanel : kestrune::testing::LaidOutFaceplate
{
    ChorusPanel()
    {
        ring().prepare (48000.0);
        setPlain (processor, "chorus", 0.5f);
    }

    kestruneamp::ChorusView& ring() { return processor.renderChain().published().chorusView; }
    kestruneamp::ChorusPicture& picture() { return view.chorusBlock()->picture; }
    // The chorus stage writing frames of 5 ms, as it does while the view is open.
    void write (int frames) { ring().advance (false, 240 * frames, true, 0.5f, 2.0f); }
    std::size_t undoSteps()
    {
        processor.workspace().flushPending();
        return processor.workspace().activeHistory().undoSteps.size();
    }
};
} // namespace

TEST (ChorusPicture, keepsTheNewest41WholeEntriesAndRejectsOverwrittenOnes)
{
    ChorusPanel c;
    c.write (60);
    c.picture().readRing (c.ring().writeCount());
    EXPECT_EQ (c.picture().historyCount(), 41);
    for (const auto& e : c.picture().history())
        EXPECT_TRUE (e.valid);
    EXPECT_FLOAT_EQ (c.picture().latestPhase(), c.ring().entry (59).phase);

    // A reader that took the count before the writer wrapped round sees other sequences in the
    // slots it reads: every one of them is dropped, and the latest phase stays.
    const auto latest = c.picture().latestPhase();
    c.write (300);
    c.picture().readRing (41);
    for (const auto& e : c.picture().history())
        EXPECT_FALSE (e.valid);
    EXPECT_FLOAT_EQ (c.picture().latestPhase(), latest);
}

TEST (ChorusPicture, aHiddenPictureClosesTheViewAndResumesFromNewEntriesOnly)
{
    ChorusPanel c;
    auto& picture = c.picture();
    // Headless, nothing is on screen: the tick closes the view and reads nothing.
    c.write (10);
    picture.timerCallback();
    EXPECT_FALSE (c.ring().viewOpen.load());
    EXPECT_EQ (picture.historyCount(), 0);

    // The stage writes nothing while the view is closed; frames written after it opens again do
    // not continue the old trail.
    c.ring().advance (false, 240 * 20, false, 0.5f, 2.0f);
    c.write (3);
    picture.readRing (c.ring().writeCount());
    EXPECT_EQ (picture.historyCount(), 13);
    EXPECT_FALSE (picture.history()[10].continuous);
    EXPECT_TRUE (picture.history()[12].continuous);
}

TEST (ChorusPicture, depthZeroPutsTheDotAtTheCentreWithoutCircleOrTrail)
{
    ChorusPanel c;
    setPlain (c.processor, "chorus", 0.0f);
    EXPECT_EQ (c.picture().depthRadius(), 0.0f);
    setPlain (c.processor, "chorus", 1.0f);
    EXPECT_EQ (c.picture().depthRadius(), c.picture().ringRadius());
    EXPECT_FALSE (c.picture().isStereo()) << "an unprepared chain works in one channel: one dot";
}

TEST (ChorusPicture, theStripListsTheCrossoversAndAChoiceIsOneUndoStep)
{
    ChorusPanel c;
    auto& picture = c.picture();
    setPlain (c.processor, "chorus_crossover_hz", 250.0f);
    kestrune::testing::MenuCatcher menus;
    int blockMenus = 0;
    picture.onMenu = [&blockMenus] (juce::Point<int>) { ++blockMenus; };
    kestrune::testing::click (picture, { static_cast<float> (picture.getWidth()) / 2.0f, static_cast<float> (picture.getHeight() - 8) });
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (kestrune::testing::menuLines (menus.last().menu),
               (std::vector<std::string> { "200 Hz #1", "250 Hz #2 ticked", "300 Hz #3", "400 Hz #4", "500 Hz #5" }));
    const auto before = c.undoSteps();
    menus.last().choose (3);
    EXPECT_FLOAT_EQ (c.processor.parameter ("chorus_crossover_hz")->convertFrom0to1 (c.processor.parameter ("chorus_crossover_hz")->getValue()),
                     300.0f);
    EXPECT_EQ (c.undoSteps(), before + 1);

    kestrune::testing::click (picture, picture.centre());
    EXPECT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (blockMenus, 1) << "a left click on the dial opens the block menu";
    EXPECT_EQ (kestruneamp::chorusRateText (0.5f), "0.5 Hz");
    EXPECT_EQ (kestruneamp::chorusRateText (5.0f), "5.0 Hz");
    EXPECT_EQ (kestruneamp::chorusRateText (12.0f), "12 Hz");
}
