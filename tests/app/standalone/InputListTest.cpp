#include "standalone/InputList.h"

#include <gtest/gtest.h>

namespace
{
using wendmark::appkit::InputList;
using wendmark::appkit::InputListItems;
using wendmark::appkit::InputListStyle;

InputList makeList (const juce::String& title, int count, InputListItems items = {})
{
    return InputList (title, count, InputListStyle::standard(), std::move (items));
}

TEST (InputList, theGridHoldsAtMostEightCellsAColumn)
{
    struct Case
    {
        int count;
        int columns;
        int rows;
        int width;
        int height;
    };
    for (const auto& c : { Case { 1, 1, 1, 176, 76 }, Case { 8, 1, 8, 176, 272 }, Case { 9, 2, 5, 332, 188 },
                           Case { 64, 8, 8, 1268, 272 }, Case { 80, 8, 8, 1268, 272 }, Case { 0, 1, 1, 176, 76 } })
    {
        const auto list = makeList ("Box", c.count);
        EXPECT_EQ (list.columns(), c.columns) << c.count;
        EXPECT_EQ (list.rows(), c.rows) << c.count;
        EXPECT_EQ (list.getWidth(), c.width) << c.count;
        EXPECT_EQ (list.getHeight(), c.height) << c.count;
    }
    const auto nine = makeList ("Box", 9);
    EXPECT_EQ (nine.cellBounds (4), juce::Rectangle<int> (10, 38 + 4 * 28, 156, 28));
    EXPECT_EQ (nine.cellBounds (5), juce::Rectangle<int> (10 + 156, 38, 156, 28));
}

TEST (InputList, aWideDeviceNameWidensTheListAndCentresTheGrid)
{
    const juce::String name ("An audio interface with a very long name indeed, longer than the grid");
    auto style = InputListStyle::standard();
    const int nameWidth = juce::roundToInt (style.textWidth (name, style.font (13.0f)));
    ASSERT_GT (nameWidth + 36, 176);
    const auto list = makeList (name, 2);
    EXPECT_EQ (list.getWidth(), nameWidth + 36);
    EXPECT_EQ (list.cellBounds (0).getX(), (list.getWidth() - 156) / 2);
}

// The level bar's colour at the start of the first cell's track, and a little further along.
struct BarProbe
{
    juce::Colour atStart;
    juce::Colour past6px;
};

BarProbe probeBar (float level, const juce::String& tag = {})
{
    InputListItems items;
    items.level = [level] (int) { return level; };
    items.tag = [tag] (int) { return tag; };
    auto list = makeList ("Box", 1, items);
    const auto image = list.createComponentSnapshot (list.getLocalBounds(), false);
    const auto cell = list.cellBounds (0);
    return { image.getPixelAt (cell.getX() + 61, cell.getY() + 14), image.getPixelAt (cell.getX() + 58 + 10, cell.getY() + 14) };
}

TEST (InputList, theLevelBarIsHotNormalNoneOrAtLeastSixPixels)
{
    const InputListStyle style;
    EXPECT_EQ (probeBar (0.8f).atStart, style.hotBarColour);
    EXPECT_EQ (probeBar (0.5f).atStart, style.barColour);
    EXPECT_EQ (probeBar (0.0005f).atStart, style.trackColour);
    EXPECT_EQ (probeBar (0.0f).atStart, style.trackColour);
    const auto least = probeBar (0.0011f);
    EXPECT_EQ (least.atStart, style.barColour);
    EXPECT_EQ (least.past6px, style.trackColour);
}

TEST (InputList, aTaggedCellsBarStopsBeforeItsTag)
{
    InputListItems items;
    items.level = [] (int) { return 1.0f; };
    items.tag = [] (int d) { return d == 0 ? juce::String ("LR") : juce::String(); };
    auto list = makeList ("Box", 2, items);
    const auto image = list.createComponentSnapshot (list.getLocalBounds(), false);
    const InputListStyle style;
    const auto tagged = list.cellBounds (0);
    const auto plain = list.cellBounds (1);
    EXPECT_EQ (image.getPixelAt (tagged.getX() + 58 + 60, tagged.getY() + 14), style.hotBarColour);
    EXPECT_NE (image.getPixelAt (tagged.getX() + 58 + 64, tagged.getY() + 14), style.hotBarColour);
    EXPECT_EQ (image.getPixelAt (plain.getX() + 58 + 84, plain.getY() + 14), style.hotBarColour);
}

TEST (InputList, aPressChoosesTheCellUnderItWithItsModifiers)
{
    std::vector<std::pair<int, bool>> clicks;
    InputListItems items;
    items.click = [&clicks] (int d, juce::ModifierKeys mods) { clicks.emplace_back (d, mods.isShiftDown()); };
    auto list = makeList ("Box", 9, items);
    const auto press = [&list] (juce::Point<int> at, juce::ModifierKeys mods) {
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods, 1.0f, 0.0f, 0.0f, 0.0f,
                                      0.0f, &list, &list, juce::Time::getCurrentTime(), at.toFloat(), juce::Time::getCurrentTime(), 1,
                                      false);
        list.mouseDown (event);
    };
    press (list.cellBounds (6).getCentre(), juce::ModifierKeys::shiftModifier);
    press (list.cellBounds (0).getTopLeft(), {});
    press ({ list.cellBounds (4).getX() + 5, list.cellBounds (4).getBottom() }, {}); // the far edge belongs to no cell
    press ({ 3, 3 }, {});
    ASSERT_EQ (clicks.size(), 2u);
    EXPECT_EQ (clicks[0], std::make_pair (6, true));
    EXPECT_EQ (clicks[1], std::make_pair (0, false));
}
} // namespace
