#include "face/CabPanel.h"

#include "ChannelFixtures.h"
#include "GoldenImage.h"
#include "WidgetHarness.h"
#include "cabir/IrLibrary.h"
#include "processor/SavedState.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using namespace kestrune::testing::channels;
using kestruneamp::face::CabPanel;

namespace
{
// Edition B's channel model in file mode with a list set by hand: paths only, the panel reads no
// file. Factory entries lie in the factory "IRs" folder or its subfolders, user entries anywhere.
struct PanelRig
{
    PanelRig() : rig (editions::quorvaleBass(), fileModeLineup(), devicesFor (fileModeLineup())) {}

    void setList (const juce::StringArray& factory, const juce::StringArray& user)
    {
        const auto irs = device::IrLibrary::factoryFolder().getChildFile ("IRs");
        rig.model.irFiles.clear();
        for (const auto& name : factory)
            rig.model.irFiles.add (irs.getChildFile (name).getFullPathName());
        for (const auto& name : user)
            rig.model.irFiles.add (device::IrLibrary::userFolder ("Bass IRs").getChildFile (name).getFullPathName());
        rig.model.factoryCount = factory.size();
    }

    // Names the entry's file as the stored user impulse response, making it the current entry.
    void makeCurrent (int index)
    {
        auto state = rig.processor.parameters().state;
        state.setProperty (savedstate::userIrKey, "key", nullptr);
        state.setProperty (savedstate::irNameKey, juce::File (rig.model.irFiles[index]).getFileNameWithoutExtension(), nullptr);
    }

    void setCabOn (bool on) { rig.model.setCabOn (on); }

    ChannelRig rig;
};

juce::StringArray numbered (const juce::String& folder, int count)
{
    juce::StringArray names;
    for (int i = 1; i <= count; ++i)
        names.add (folder + "/" + juce::String (i).paddedLeft ('0', 2) + "-b.wav");
    return names;
}

// A press and release of the left button at a point of the window, through its peer.
void clickAt (juce::Component& window, juce::Point<float> point)
{
    auto* peer = window.getPeer();
    const auto t = juce::Time::currentTimeMillis();
    const auto type = juce::MouseInputSource::InputSourceType::mouse;
    peer->handleMouseEvent (type, point, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, t);
    peer->handleMouseEvent (type, point, {}, 1.0f, 0.0f, t + 1);
}
} // namespace

TEST (CabPanel, groupsWrapIntoColumnsAndSitSideBySideWithTheirGaps)
{
    PanelRig p;
    auto factory = juce::StringArray { "solo.wav" };
    factory.addArray (numbered ("Bass", 40));
    factory.add ("Cab/one.wav");
    factory.add ("Bass/again.wav");
    p.setList (factory, { "mine.wav", "yours.wav" });
    CabPanel panel (p.rig.model, { 1000, 500 });
    const auto& lists = panel.lists;

    ASSERT_EQ (panel.groups.size(), 5u);
    const struct
    {
        const char* title;
        int start, count, columns, left;
    } expected[] { { "Factory", 0, 1, 1, 0 }, { "Bass", 1, 40, 3, 200 }, { "Cab", 41, 1, 1, 752 }, { "Bass", 42, 1, 1, 952 }, { "Yours", 43, 2, 1, 1152 } };
    EXPECT_EQ (lists.rowsPerColumn, 14); // (500 - 108) / 28
    for (size_t j = 0; j < panel.groups.size(); ++j)
    {
        SCOPED_TRACE (j);
        EXPECT_EQ (panel.groups[j].title, expected[j].title);
        EXPECT_EQ (panel.groups[j].start, expected[j].start);
        EXPECT_EQ (panel.groups[j].count, expected[j].count);
        EXPECT_EQ (lists.columnWidths[j], 176);
        EXPECT_EQ (lists.columnsOf (j), expected[j].columns);
        EXPECT_EQ (lists.leftOf (j), expected[j].left);
    }

    // Entry 15 opens the big group's second column; entry 40 is its third column's twelfth row.
    EXPECT_EQ (lists.cellOf (1, 15), juce::Rectangle<int> (376, 34, 168, 28));
    EXPECT_EQ (lists.cellOf (1, 40), juce::Rectangle<int> (552, 342, 168, 28));
    EXPECT_EQ (lists.itemAt ({ 380, 40 }), 15);
    EXPECT_EQ (lists.itemAt ({ 548, 40 }), -1); // the 8 px between two columns
    EXPECT_EQ (lists.itemAt ({ 552 + 10, 342 + 27 }), 40);
    EXPECT_EQ (lists.itemAt ({ 1160, 34 + 28 }), 44);
    EXPECT_EQ (lists.itemAt ({ 1160, 34 + 56 }), -1);

    // Wider than the room: the viewport scrolls and gains its bar; the panel fills the largest size.
    EXPECT_EQ (lists.getBounds().getWidth(), 176 * 7 + 24 * 4);
    EXPECT_EQ (lists.getHeight(), 14 * 28 + 34);
    EXPECT_EQ (panel.viewport.getBounds(), juce::Rectangle<int> (16, 10, 968, 426 + 12));
    EXPECT_EQ (panel.getWidth(), 1000);
    EXPECT_EQ (panel.getHeight(), 500);
    EXPECT_EQ (panel.viewport.getScrollBarThickness(), 8);
    EXPECT_FALSE (panel.viewport.isVerticalScrollBarShown());

    const struct
    {
        int key, x;
    } keys[] { { CabPanel::addKey, 16 }, { CabPanel::bypassKey, 118 }, { CabPanel::saveKey, 568 }, { CabPanel::renameKey, 670 }, { CabPanel::removeKey, 772 }, { CabPanel::okKey, 892 } };
    for (const auto& k : keys)
        EXPECT_EQ (panel.keys[static_cast<size_t> (k.key)].getBounds(), juce::Rectangle<int> (k.x, 10 + 438 + 14, 92, 28)) << k.key;
}

TEST (CabPanel, aShortListKeepsTwoRowsAndTheLeastWidthAndALongNameWidensItsColumnToTheCap)
{
    PanelRig p;
    p.setList ({ "a.wav" }, {});
    CabPanel small (p.rig.model, { 300, 200 });
    EXPECT_EQ (small.lists.rowsPerColumn, 6);
    EXPECT_EQ (small.lists.getHeight(), 2 * 28 + 34);
    EXPECT_EQ (small.viewport.getBounds(), juce::Rectangle<int> (16, 10, 620, 90));
    EXPECT_EQ (small.getBounds().getWidth(), 652);

    p.setList ({}, { juce::String::repeatedString ("wide name ", 12) + ".wav" });
    CabPanel wide (p.rig.model, { 1600, 800 });
    ASSERT_EQ (wide.groups.size(), 2u);
    EXPECT_EQ (wide.groups[0].title, "Factory");
    EXPECT_EQ (wide.groups[0].count, 0);
    EXPECT_EQ (wide.lists.columnWidths, (std::vector<int> { 176, 272 + 48 }));
}

TEST (CabPanel, theCurrentEntryIsScrolledIntoViewAndTheKeysFollowWhatIsCurrent)
{
    PanelRig p;
    p.setList (numbered ("Bass", 60), { "mine.wav" });
    p.makeCurrent (60);
    CabPanel panel (p.rig.model, { 700, 400 });
    EXPECT_EQ (panel.current, 60);
    const auto yours = panel.lists.leftOf (1);
    EXPECT_EQ (panel.viewport.getViewPositionX(), yours + 176 - panel.viewport.getWidth());
    EXPECT_TRUE (panel.keys[CabPanel::saveKey].isEnabled());
    EXPECT_TRUE (panel.keys[CabPanel::removeKey].isEnabled());

    p.makeCurrent (3);
    panel.timerCallback();
    EXPECT_EQ (panel.current, 3);
    EXPECT_TRUE (panel.keys[CabPanel::saveKey].isEnabled());
    EXPECT_FALSE (panel.keys[CabPanel::renameKey].isEnabled());
    EXPECT_FALSE (panel.keys[CabPanel::removeKey].isEnabled());

    p.rig.processor.parameters().state.setProperty (savedstate::userIrKey, "", nullptr);
    panel.timerCallback();
    EXPECT_EQ (panel.current, -1);
    EXPECT_FALSE (panel.keys[CabPanel::saveKey].isEnabled());
}

TEST (CabPanel, thePollRelaysAChangedListAndFollowsTheBypass)
{
    PanelRig p;
    p.setList ({ "a.wav" }, {});
    p.setCabOn (true);
    CabPanel panel (p.rig.model, { 900, 500 });
    EXPECT_FALSE (panel.keys[CabPanel::bypassKey].selected);
    EXPECT_FLOAT_EQ (panel.lists.getAlpha(), 1.0f);

    p.setList ({ "a.wav" }, { "new.wav", "other.wav" });
    p.setCabOn (false);
    panel.timerCallback();
    ASSERT_EQ (panel.groups.size(), 2u);
    EXPECT_EQ (panel.groups[1].count, 2);
    EXPECT_EQ (panel.names, p.rig.model.irFiles);
    EXPECT_TRUE (panel.keys[CabPanel::bypassKey].selected);
    EXPECT_FLOAT_EQ (panel.lists.getAlpha(), 0.4f);

    int bypasses = 0;
    panel.onBypass = [&] {
        ++bypasses;
        p.setCabOn (true);
    };
    panel.keys[CabPanel::bypassKey].onClick();
    EXPECT_EQ (bypasses, 1);
    EXPECT_FALSE (panel.keys[CabPanel::bypassKey].selected); // rebuilt at once, not at the next poll
    EXPECT_FLOAT_EQ (panel.lists.getAlpha(), 1.0f);

    // The other keys reach their callbacks; a key without one does nothing.
    juce::StringArray pressed;
    panel.onAdd = [&] { pressed.add ("add"); };
    panel.onDone = [&] { pressed.add ("ok"); };
    for (auto& key : panel.keys)
        if (&key != &panel.keys[CabPanel::bypassKey])
            key.onClick();
    EXPECT_EQ (pressed, (juce::StringArray { "add", "ok" }));
}

TEST (CabPanel, hoverAndClickFindTheEntryUnderThePointerAtEitherScale)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        PanelRig p;
        p.setList (numbered ("Bass", 20), { "mine.wav" });
        CabPanel panel (p.rig.model, { 900, 400 });
        kestrune::testing::CountingWindow window (2000, 1000);
        window.hold (panel);
        panel.setTransform (juce::AffineTransform::scale (scale));

        std::vector<int> picks;
        panel.onPick = [&] (int index) { picks.push_back (index); };

        // Entry 9: the last of the first column's ten rows.
        const auto cell = panel.lists.cellOf (0, 9);
        const auto inPanel = panel.lists.getBoundsInParent().getPosition() + panel.viewport.getPosition() + cell.getCentre();
        const auto onWindow = inPanel.toFloat() * scale;
        window.moveMouseTo (onWindow);
        EXPECT_EQ (panel.lists.hovered, 9);
        clickAt (window, onWindow);
        EXPECT_EQ (picks, (std::vector<int> { 9 }));
        clickAt (window, (inPanel + juce::Point<int> (0, 28 * 5)).toFloat() * scale); // below the column's last row
        EXPECT_EQ (picks.size(), 1u);
    }
}

TEST (CabPanel, paintsGroupTitlesTheDividerTheMarkedEntryAndTheHints)
{
    PanelRig p;
    p.setList ({ "direct.wav", "Bass/01-red-giant.wav", "Bass/02-blue_dwarf.wav", "Bass/03-grey.wav" }, {});
    p.makeCurrent (2);
    p.setCabOn (true);
    CabPanel panel (p.rig.model, { 700, 360 });
    panel.lists.hovered = 3;

    juce::Image board (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g (board);
        g.fillAll (juce::Colour (0xff15121c));
        panel.paintEntireComponent (g, true);
    }
    // The current entry's marker is orange; another entry's is dark.
    const auto origin = panel.viewport.getPosition();
    const auto current = panel.lists.cellOf (1, 2).getPosition() + origin + juce::Point<int> (16, 14);
    const auto other = panel.lists.cellOf (1, 1).getPosition() + origin + juce::Point<int> (16, 14);
    EXPECT_EQ (board.getPixelAt (current.x, current.y), juce::Colour (0xffff8a3d));
    EXPECT_EQ (board.getPixelAt (other.x, other.y), juce::Colour (0xff3a2a22));
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (board, juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("cab-panel-1x.png")));
}
