#include "SyntheticInput.h"
#include "faceplate/CabinetSlots.h"

#include <gtest/gtest.h>

#include <vector>

using kestruneamp::CabinetSlots;

namespace
{
// A row with recorders on its previews and commits.
struct RecordedRow
{
    RecordedRow (int count, int width)
    {
        row.count = count;
        row.setBounds (0, 0, width, 20);
        row.onPreview = [this] (int slot) { previews.push_back (slot); };
        row.onCommit = [this] (int slot) { commits.push_back (slot); };
    }

    void press (float x) { row.mouseDown (kestrune::testing::mouseEventAt (row, { x, 10.0f })); }
    void drag (float x) { row.mouseDrag (kestrune::testing::mouseEventAt (row, { x, 10.0f }, {}, 1, true)); }
    void release (float x) { row.mouseUp (kestrune::testing::mouseEventAt (row, { x, 10.0f })); }

    CabinetSlots row;
    std::vector<int> previews, commits;
};
} // namespace

TEST (CabinetSlots, placesSlotsAlongTheTrackAndMapsThePointerToTheNearest)
{
    struct Case
    {
        int count, width;
        float x;
        int slot;
        float slotZeroX, lastSlotX;
    };
    const Case cases[] = {
        { 12, 122, 6.0f, 0, 6.0f, 116.0f },    // track 110: 10 px per slot
        { 12, 122, 116.0f, 11, 6.0f, 116.0f }, // the last slot
        { 12, 122, 21.0f, 2, 6.0f, 116.0f },   // 1.5 slots in: halves go to even
        { 12, 122, 31.0f, 2, 6.0f, 116.0f },   // 2.5 slots in: halves go to even
        { 12, 122, -40.0f, 0, 6.0f, 116.0f },  // left of the track: clamped
        { 12, 122, 400.0f, 11, 6.0f, 116.0f }, // right of it
        { 1, 122, 100.0f, 0, 61.0f, 61.0f },   // one slot sits in the middle
        { 12, 12, 10.0f, 0, 6.0f, 6.0f },      // 12 px wide: every slot at 6, every x slot 0
        { 12, 8, 7.0f, 0, 6.0f, 6.0f },
    };
    for (const auto& c : cases)
    {
        CabinetSlots row;
        row.count = c.count;
        row.setSize (c.width, 20);
        EXPECT_EQ (row.slotAt (c.x), c.slot) << c.count << " slots, " << c.width << " wide, x " << c.x;
        EXPECT_FLOAT_EQ (row.slotX (0), c.slotZeroX);
        EXPECT_FLOAT_EQ (row.slotX (c.count - 1), c.lastSlotX);
    }
}

TEST (CabinetSlots, aPressPreviewsEachSlotReachedOnceAndTheReleaseCommitsTheLast)
{
    RecordedRow press (12, 122);
    press.press (36.0f);
    press.release (36.0f);
    EXPECT_EQ (press.previews, std::vector<int> { 3 });
    EXPECT_EQ (press.commits, std::vector<int> { 3 });
    EXPECT_EQ (press.row.selected, 3);
    EXPECT_EQ (press.row.hovered, -1);

    RecordedRow drag (12, 122);
    drag.press (6.0f);
    for (float x : { 8.0f, 16.0f, 17.0f, 26.0f, 36.0f, 46.0f, 56.0f })
        drag.drag (x);
    drag.release (56.0f);
    EXPECT_EQ (drag.previews, (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ (drag.commits, std::vector<int> { 5 });

    // A release without a press commits nothing.
    RecordedRow idle (12, 122);
    idle.release (50.0f);
    EXPECT_TRUE (idle.commits.empty());
}

TEST (CabinetSlots, aHoveredSlotKeepsItsMarkThroughARefresh)
{
    RecordedRow r (12, 122);
    int current = 7;
    r.row.current = [&current] { return current; };
    r.row.syncSelected();
    EXPECT_EQ (r.row.selected, 7);

    r.press (26.0f);
    current = 9;
    r.row.syncSelected();
    EXPECT_EQ (r.row.selected, 7);
    EXPECT_EQ (r.row.hovered, 2);

    r.release (26.0f);
    r.row.syncSelected();
    EXPECT_EQ (r.row.selected, 9);
}
