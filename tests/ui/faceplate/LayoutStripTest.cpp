#include "ComponentImage.h"
#include "EditorFixture.h"
#include "GoldenImage.h"
#include "SyntheticInput.h"

#include "faceplate/LayoutStrip.h"
#include "processor/BlockTable.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::EditorFixture;

namespace
{
std::unique_ptr<LayoutStrip> stripOf (std::initializer_list<int> shownRows)
{
    auto made = std::make_unique<LayoutStrip>();
    auto& strip = *made;
    for (const auto& row : blockTable)
        strip.segments.push_back ({ row.label, 0xff9778ffu, true, false });
    for (int row : shownRows)
        strip.segments[static_cast<size_t> (row)].shown = true;
    strip.leftInset = 0;
    strip.runEnd = 600;
    strip.setSize (700, 34);
    return made;
}
} // namespace

TEST (LayoutStrip, shownSegmentsShareTheRunEquallyAndHiddenOnesTakeNoRoom)
{
    auto made = stripOf ({ BlockRow::gate, BlockRow::amp, BlockRow::cabIr, BlockRow::limit });
    auto& strip = *made;
    // usable = runEnd + 2 - 8 = 594; quarters of it with integer rounding spread.
    const int xs[] { 0, 148, 297, 445 };
    const int rows[] { BlockRow::gate, BlockRow::amp, BlockRow::cabIr, BlockRow::limit };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (strip.segmentBounds (rows[i]).getX(), xs[i]) << i;
    EXPECT_EQ (strip.segmentBounds (BlockRow::limit).getRight(), 594);
    EXPECT_EQ (strip.segmentBounds (BlockRow::gate).getY(), 34 / 2 - 11);
    EXPECT_TRUE (strip.segmentBounds (BlockRow::delay).isEmpty());

    // A display order puts a segment where the order says.
    auto madeOrdered = stripOf ({ BlockRow::gate, BlockRow::delay, BlockRow::cabIr });
    auto& ordered = *madeOrdered;
    std::vector<int> order { 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 9, 12, 13 };
    ordered.setOrder (order);
    EXPECT_GT (ordered.segmentBounds (BlockRow::delay).getX(), ordered.segmentBounds (BlockRow::cabIr).getX());
}

TEST (LayoutStrip, aClickTogglesItsSegmentAndAPopupClickNever)
{
    auto made = stripOf ({ BlockRow::gate, BlockRow::amp });
    auto& strip = *made;
    std::vector<std::pair<int, bool>> toggles;
    strip.onToggle = [&toggles] (int row, bool on) { toggles.emplace_back (row, on); };
    const auto amp = strip.segmentBounds (BlockRow::amp).toFloat();
    kestrune::testing::click (strip, amp.getCentre());
    kestrune::testing::rightClick (strip, amp.getCentre());
    kestrune::testing::click (strip, amp.getCentre(), juce::ModifierKeys::ctrlModifier);
    kestrune::testing::click (strip, { amp.getRight(), amp.getCentreY() }); // right edge: outside
    kestrune::testing::click (strip, { 690.0f, 17.0f });
    EXPECT_EQ (toggles, (std::vector<std::pair<int, bool>> { { BlockRow::amp, false } }));
}

TEST (LayoutStrip, aBlockSwitchedOffDimsItsSegmentWithoutMovingAny)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& strip = editor.layoutStrip();
    std::vector<juce::Rectangle<int>> before;
    for (int row = 0; row < blockCount; ++row)
        before.push_back (strip.segmentBounds (row));

    f.set ("delay_on", 0.0f);
    EXPECT_FALSE (strip.segments[BlockRow::delay].on);
    for (int row = 0; row < blockCount; ++row)
        EXPECT_EQ (strip.segmentBounds (row), before[static_cast<size_t> (row)]) << row;

    // The strip's click writes one gesture on the row's switch.
    strip.onToggle (BlockRow::delay, true);
    EXPECT_EQ (f.value ("delay_on"), 1.0f);
    EXPECT_TRUE (strip.segments[BlockRow::delay].on);
    EXPECT_TRUE (strip.hasChecklistButton());
}

TEST (LayoutStrip, theEditorShowsTheBlocksThePresenceParametersKeep)
{
    EditorFixture f (false);
    auto& strip = f.open().layoutStrip();
    std::vector<juce::String> shown;
    for (const auto& segment : strip.segments)
        if (segment.shown)
            shown.push_back (segment.label);
    // No layout declares comp_present, so the compressor counts as present.
    EXPECT_EQ (shown, (std::vector<juce::String> { "GATE", "COMP", "AMP", "CAB IR", "LIMIT" }));
    f.set ("reverb_present", 1.0f);
    EXPECT_TRUE (strip.segments[BlockRow::reverb].shown);
}

TEST (LayoutStrip, itsChevronsMatchTheirPicture)
{
    auto made = stripOf ({ BlockRow::gate, BlockRow::comp, BlockRow::amp, BlockRow::delay, BlockRow::cabIr, BlockRow::limit });
    auto& strip = *made;
    strip.segments[BlockRow::amp].colour = 0xffff8a3du;
    strip.segments[BlockRow::cabIr].colour = 0xffff8a3du;
    strip.segments[BlockRow::delay].on = false;
    strip.checklistCentreX = 640;
    strip.setChecklist ([] (juce::Component&) {});
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (strip),
                                                        juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("layout-strip.png")));
}
