#include "face/ColumnFader.h"

#include "SyntheticInput.h"
#include "WidgetHarness.h"

#include <gtest/gtest.h>

namespace kt = kestrune::testing;
using kestruneamp::face::ColumnFader;

TEST (ColumnFader, anUprightFaderRisesAndALyingOneGrowsToTheRight)
{
    const struct
    {
        bool lying;
        juce::Point<float> press, to;
        juce::MouseCursor::StandardCursorType cursor;
    } cases[] { { false, { 20.0f, 100.0f }, { 20.0f, 70.0f }, juce::MouseCursor::UpDownResizeCursor },
                { true, { 100.0f, 20.0f }, { 130.0f, 20.0f }, juce::MouseCursor::LeftRightResizeCursor } };
    for (const auto& c : cases)
    {
        ColumnFader fader (nullptr);
        fader.setHorizontal (c.lying);
        fader.setSize (c.lying ? 200 : 40, c.lying ? 40 : 200); // margin 26: travel 148
        EXPECT_EQ (fader.getMouseCursor(), juce::MouseCursor (c.cursor));
        kt::dragAcross (fader, c.press, c.to);
        EXPECT_NEAR (fader.value, 0.5f + 30.0f / 148.0f, 1e-6f) << (c.lying ? "lying" : "upright");
    }
}

TEST (ColumnFader, aPressAwayFromTheCapJumpsThereAndOneOnItGrabsIt)
{
    ColumnFader fader (nullptr);
    fader.setSize (40, 200);
    int changes = 0;
    fader.onChange = [&changes] (float) { ++changes; };
    const auto at = [&fader] (float y) {
        fader.mouseDown (kt::eventFrom (fader, { 20.0f, y }, { 20.0f, y }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), false));
        fader.mouseUp (kt::eventFrom (fader, { 20.0f, y }, { 20.0f, y }));
    };
    at (100.0f + 16.0f); // the cap of 0.5 sits at 100
    EXPECT_EQ (fader.value, 0.5f);
    at (26.0f);
    EXPECT_EQ (fader.value, 1.0f);
    EXPECT_EQ (changes, 1);
}

TEST (ColumnFader, theMarginFollowsASquashedCapAndStaysAtTwentySixUnitsOtherwise)
{
    const auto cap = kt::capPicture (20, 40, 3); // opaque box 20 × 40
    ColumnFader fader (&cap);
    fader.setSize (40, 200);
    EXPECT_EQ (fader.geometry().margin, 26.0f) << "cap aspect 1";
    fader.scale = 2.0f;
    EXPECT_EQ (fader.geometry().margin, 52.0f);
    fader.scale = 1.0f;
    fader.capAspect = 0.5f; // cap 32 wide drawn 32 long: half of it and 3 units
    EXPECT_FLOAT_EQ (fader.geometry().margin, 0.5f * 40.0f * 32.0f / 20.0f * 0.5f + 3.0f);

    ColumnFader plain (nullptr);
    plain.capAspect = 0.5f;
    plain.setSize (40, 200);
    EXPECT_EQ (plain.geometry().margin, 26.0f) << "no picture to measure";
}

TEST (ColumnFader, aDoubleClickRestoresTheDefaultAndAPopupOnlyOpensThePopup)
{
    ColumnFader fader (nullptr);
    fader.setSize (40, 200);
    fader.value = 0.9f;
    fader.defaultValue = 0.25f;
    int starts = 0, ends = 0, popups = 0;
    fader.onDragStart = [&starts] { ++starts; };
    fader.onDragEnd = [&ends] { ++ends; };
    fader.onPopup = [&popups] { ++popups; };
    fader.mouseDoubleClick (kt::mouseEventAt (fader, { 20.0f, 20.0f }));
    EXPECT_EQ (fader.value, 0.25f);
    kt::rightClick (fader, { 20.0f, 20.0f });
    EXPECT_EQ (popups, 1);
    EXPECT_EQ (fader.value, 0.25f);
    EXPECT_EQ (starts, 1);
    EXPECT_EQ (ends, 1);
}

TEST (ColumnFader, aFaderTooShortForTravelNeverTakesAValueFromThePointer)
{
    ColumnFader fader (nullptr);
    fader.setSize (40, 30);
    fader.value = 0.3f;
    kt::dragAcross (fader, { 20.0f, 2.0f }, { 20.0f, 28.0f });
    EXPECT_EQ (fader.value, 0.3f);
}
