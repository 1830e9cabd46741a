#include "FaceplateTestProcessor.h"
#include "SyntheticInput.h"
#include "faceplate/FaceplateView.h"

#include <gtest/gtest.h>

#include <initializer_list>

using kestrune::testing::chainProduct;
using kestrune::testing::setPlain;
using kestruneamp::compTransferDb;

namespace
{
struct Comp
{
    Comp()
    {
        view.setSize (1130, 588);
        view.resized();
    }

    float plain (const char* id) const
    {
        auto* p = processor.parameter (id);
        return p->convertFrom0to1 (p->getValue());
    }
    // The undo steps so far, the set-up's own changes recorded first.
    std::size_t undoSteps()
    {
        processor.workspace().flushPending();
        return processor.workspace().activeHistory().undoSteps.size();
    }

    kestruneamp::AmpProcessor processor { chainProduct (1) };
    kestruneamp::FaceplateView view { processor };
    kestruneamp::CompBlock& block = *view.compBlock();
};

// Presses at `from`, moves through the points and lets go at the last.
void drag (juce::Component& c, juce::Point<float> from, std::initializer_list<juce::Point<float>> through)
{
    c.mouseDown (kestrune::testing::mouseEventAt (c, from));
    for (const auto to : through)
    {
        auto e = kestrune::testing::mouseEventAt (c, to);
        c.mouseDrag (juce::MouseEvent (e.source, to, e.mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time(), from,
                                       juce::Time(), 1, false));
    }
    c.mouseUp (kestrune::testing::mouseEventAt (c, *(through.end() - 1)));
}
} // namespace

TEST (CompTransfer, theStaticCurveMeetsItsKneesForEveryCharacter)
{
    Comp f;
    auto* character = f.processor.parameter ("comp_character");
    for (int c = 0; c < 5; ++c)
    {
        setPlain (f.processor, "comp_character", static_cast<float> (c));
        EXPECT_NEAR (compTransferDb (character, -60.0, -48.0, 10.0), -60.0, 1e-9) << c;
        EXPECT_NEAR (compTransferDb (character, 0.0, -48.0, 10.0), -43.2, 1e-9) << c;
        for (double in = -48.0; in <= 0.0; in += 3.0)
            EXPECT_NEAR (compTransferDb (character, in, -20.0, 1.0), in, 1e-9) << c;
        // No step where the pieces meet: at the knee's ends for either kind of knee.
        for (const double o : { -4.0, 4.0, 16.0 })
            EXPECT_NEAR (compTransferDb (character, -20.0 + o - 1e-7, -20.0, 4.0),
                         compTransferDb (character, -20.0 + o + 1e-7, -20.0, 4.0), 1e-5)
                << c << " " << o;
    }
}

TEST (CompRatioCombo, writesWholeRatiosWithoutDecimalsAndTicksTheNearStep)
{
    Comp f;
    EXPECT_EQ (kestruneamp::compRatioText (10.0f), "10:1");
    EXPECT_EQ (kestruneamp::compRatioText (1.5f), "1.5:1");
    EXPECT_EQ (kestruneamp::compRatioText (2.004f), "2:1");

    const auto tickedItems = [&f] {
        juce::StringArray ticked;
        const auto steps = f.block.ratioCombo.stepList(); // the iterator only refers to the menu
        for (juce::PopupMenu::MenuItemIterator it (steps); it.next();)
            if (it.getItem().isTicked)
                ticked.add (it.getItem().text);
        return ticked.joinIntoString (",");
    };
    setPlain (f.processor, "comp_ratio", 2.004f);
    EXPECT_EQ (tickedItems(), "2:1");
    setPlain (f.processor, "comp_ratio", 2.3f);
    EXPECT_EQ (tickedItems(), "");
}

TEST (CompTransfer, aDragPicksTheNearestRatioAndSwitchesTheCompressorOnInOneStep)
{
    Comp f;
    setPlain (f.processor, "comp_on", 0.0f);
    setPlain (f.processor, "comp_threshold", -20.0f);
    setPlain (f.processor, "comp_ratio", 2.0f);
    auto& transfer = f.block.transfer;
    transfer.setSize (70, 100);
    const auto steps = f.undoSteps();

    // The 0 dB point at an output of -16 dB is the 5:1 curve's.
    const auto h = 98.0f;
    const auto yAtMinus16 = 1.0f + h - ((-16.0f + 48.0f) / 48.0f) * h;
    const auto start = transfer.yForRatio (2.0f);
    drag (transfer, { 30.0f, start }, { { 30.0f, yAtMinus16 } });
    EXPECT_NEAR (f.plain ("comp_ratio"), 5.0f, 1e-3);
    EXPECT_GT (f.processor.parameter ("comp_on")->getValue(), 0.5f);
    EXPECT_EQ (f.undoSteps(), steps + 1);

    // Halfway between 4:1 and 5:1: the smaller ratio.
    const auto halfway = (transfer.yForRatio (4.0f) + transfer.yForRatio (5.0f)) / 2.0f;
    drag (transfer, { 30.0f, transfer.yForRatio (5.0f) }, { { 30.0f, halfway + 20.0f }, { 30.0f, halfway } });
    EXPECT_NEAR (f.plain ("comp_ratio"), 4.0f, 1e-3);

    // A threshold near 0 dB leaves the ratio but still switches the compressor on.
    setPlain (f.processor, "comp_on", 0.0f);
    setPlain (f.processor, "comp_threshold", -0.3f);
    drag (transfer, { 30.0f, 50.0f }, { { 30.0f, 90.0f } });
    EXPECT_NEAR (f.plain ("comp_ratio"), 4.0f, 1e-3);
    EXPECT_GT (f.processor.parameter ("comp_on")->getValue(), 0.5f);
}

TEST (CompGraph, dropsWhatTheWriterMayHaveOverwrittenDuringTheCopy)
{
    using kestruneamp::CompGraph;
    EXPECT_EQ (CompGraph::overwrittenEntries (1024, 5000, 5000), 1);
    EXPECT_EQ (CompGraph::overwrittenEntries (1024, 5000, 6100), 1024);
    EXPECT_EQ (CompGraph::overwrittenEntries (100, 100, 100), 0);
    EXPECT_EQ (CompGraph::overwrittenEntries (1000, 0xfffffff0u, 0x10u), 9); // across the counter's wrap
}

TEST (CompGraph, mapsLevelsColumnsAndTheReadout)
{
    Comp f;
    auto& graph = f.block.graph;
    graph.setSize (300, 180);
    EXPECT_EQ (graph.columnCount(), 298);
    EXPECT_EQ (graph.entriesPerColumn(), 2);
    graph.setSize (1200, 180);
    EXPECT_EQ (graph.entriesPerColumn(), 1);

    EXPECT_EQ (kestruneamp::CompGraph::levelDb (1e-6f), -120.0f);
    EXPECT_EQ (graph.yOfDb (-120.0f), 34.0f + 133.0f);
    EXPECT_EQ (graph.yOfDb (6.0f), 34.0f);
    EXPECT_EQ (kestruneamp::CompGraph::readoutText (-30.0f), "-30 dB");
    EXPECT_EQ (kestruneamp::CompGraph::readoutText (-0.04f), "0 dB");
}

TEST (CompGraph, aDragToTheBottomSetsTheLowestThresholdAndADoubleClickResetsInOneStep)
{
    Comp f;
    auto& graph = f.block.graph;
    graph.setSize (300, 180);
    setPlain (f.processor, "comp_threshold", -20.0f);
    drag (graph, { 100.0f, graph.yOfDb (-20.0f) }, { { 100.0f, 175.0f } });
    EXPECT_NEAR (f.plain ("comp_threshold"), -48.0f, 1e-3);

    setPlain (f.processor, "comp_on", 0.0f);
    const auto steps = f.undoSteps();
    graph.mouseDoubleClick (kestrune::testing::mouseEventAt (graph, { 100.0f, 80.0f }));
    auto* threshold = f.processor.parameter ("comp_threshold");
    EXPECT_FLOAT_EQ (threshold->getValue(), threshold->getDefaultValue());
    EXPECT_GT (f.processor.parameter ("comp_on")->getValue(), 0.5f);
    EXPECT_EQ (f.undoSteps(), steps + 1);
}
