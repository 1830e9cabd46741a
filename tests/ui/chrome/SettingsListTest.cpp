#include "chrome/SettingsList.h"

#include "ComponentImage.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using namespace kestrune::testing;

namespace
{
SettingsList::Row choiceRow (juce::StringArray choices, int& value)
{
    SettingsList::Row row;
    row.title = "CHOICE";
    row.choices = std::move (choices);
    row.getIndex = [&value] { return value; };
    row.setIndex = [&value] (int index) { value = index; };
    return row;
}

void pressList (SettingsList& list, int x, int y)
{
    list.mouseDown (mouseEventAt (list, { static_cast<float> (x), static_cast<float> (y) }));
}
} // namespace

TEST (SettingsList, theHeightFollowsTheRowsAndAnEmptyListIsFlat)
{
    SettingsList list;
    list.setBounds (10, 20, 300, 500);
    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (10, 20, 300, 0));
    int value = 0;
    std::vector<SettingsList::Row> rows;
    rows.push_back (choiceRow ({ "A", "B" }, value));
    rows.push_back ({ "SWITCH", "help", {}, {}, {}, {}, {} });
    list.setRows (std::move (rows));
    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (10, 20, 300, 80));
    list.setBounds (10, 20, 320, 270);
    EXPECT_EQ (list.getHeight(), 80);
}

TEST (SettingsList, aChoiceControlIs168WideAtLeastAndTakesClicksOnlyInsideIt)
{
    const juce::Font font (13.0f);
    EXPECT_EQ (SettingsList::choiceWidth ({ "PRE", "POST" }), 168);
    const juce::String wide ("A RATHER LONG CHOICE LABEL");
    const int cell = static_cast<int> (std::ceil (font.getStringWidthFloat (wide))) + 12;
    ASSERT_GT (cell, 84);
    EXPECT_EQ (SettingsList::choiceWidth ({ wide, "B" }), 2 * cell);

    SettingsList list;
    list.setSize (400, 0);
    int value = -1;
    std::vector<SettingsList::Row> rows;
    rows.push_back (choiceRow ({ "A", "B", "C" }, value));
    list.setRows (std::move (rows));
    EXPECT_EQ (list.choiceControl (0), juce::Rectangle<int> (400 - 168 - 7, 9, 168, 22));

    struct Case
    {
        int x, y, expected;
    };
    const int left = 400 - 168 - 7;
    for (const auto& c : { Case { left + 1, 20, 0 }, Case { 400 - 8, 20, 2 }, Case { 400 - 7, 20, -1 }, Case { 400 - 1, 20, -1 },
                           Case { left - 1, 20, -1 }, Case { left + 90, 0, -1 }, Case { left + 90, 8, -1 }, Case { left + 90, 9, 1 },
                           Case { left + 90, 31, -1 }, Case { left + 90, 39, -1 } })
    {
        value = -1;
        pressList (list, c.x, c.y);
        EXPECT_EQ (value, c.expected) << c.x << ", " << c.y;
    }

    // Without setIndex the control ignores clicks.
    std::vector<SettingsList::Row> bare (1);
    bare[0].choices = { "A", "B" };
    list.setRows (std::move (bare));
    pressList (list, left + 1, 20);
}

TEST (SettingsList, aSwitchTurnsOverWhatGetReadsAndNeedsSet)
{
    SettingsList list;
    list.setSize (300, 0);
    bool state = true;
    std::vector<bool> written;
    std::vector<SettingsList::Row> rows (3);
    rows[0].get = [&] { return state; };
    rows[0].set = [&] (bool on) { state = on; };
    rows[1].set = [&] (bool on) { written.push_back (on); }; // no get
    rows[2].get = [&] { return true; };                      // no set
    list.setRows (std::move (rows));

    pressList (list, 5, 5);
    EXPECT_FALSE (state);
    pressList (list, 290, 50);
    pressList (list, 290, 60);
    EXPECT_EQ (written, (std::vector<bool> { true, true }));
    pressList (list, 10, 100); // the row without set: nothing to call
    pressList (list, 10, 130); // below the rows
    pressList (list, 10, -45); // above the list
    EXPECT_FALSE (state);
    EXPECT_EQ (written.size(), 2u);
}

TEST (SettingsList, aPollRepaintsOnlyTheBandsThatChangedAndAllWhenShownAgain)
{
    SettingsList list;
    list.setSize (300, 0);
    bool a = false;
    int b = 0;
    std::vector<SettingsList::Row> rows (2);
    rows[0].get = [&] { return a; };
    rows[1].choices = { "X", "Y" };
    rows[1].getIndex = [&] { return b; };
    list.setRows (std::move (rows));

    EXPECT_TRUE (list.poll (false).isEmpty());
    EXPECT_EQ (list.poll (true).getBounds(), list.getLocalBounds()); // came on screen
    EXPECT_TRUE (list.poll (true).isEmpty());                        // nothing changed
    b = 1;
    const auto changed = list.poll (true);
    EXPECT_EQ (changed.getNumRectangles(), 1);
    EXPECT_EQ (changed.getBounds(), juce::Rectangle<int> (0, 40, 300, 40));
    a = true;
    b = 0;
    EXPECT_EQ (list.poll (true).getBounds(), list.getLocalBounds());
    list.poll (false);
    EXPECT_EQ (list.poll (true).getBounds(), list.getLocalBounds()); // shown again
}
