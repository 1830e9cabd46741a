#include "face/CabinetScreen.h"
#include "face/ChannelLever.h"
#include "face/GrColumn.h"
#include "face/Readout.h"
#include "face/SlideSwitch.h"

#include "ComponentImage.h"
#include "SyntheticInput.h"
#include "WidgetHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace kt = kestrune::testing;
using namespace kestruneamp;

namespace
{
// A lever of four channels whose stops lie 40 apart from y 30 of a parent, the lever at (10, 10).
struct FourChannels
{
    FourChannels()
    {
        lever.setBounds (10, 10, 120, 160);
        lever.onPlace = [this] (int p) { places.push_back (p); };
        lever.onRelease = [this] { ++releases; };
    }

    cindral::ChannelLever lever { kt::editionInk(), { "CLEAN", "CRUNCH", "DRIVE", "FUZZ" }, { 30.0f, 70.0f, 110.0f, 150.0f }, { { 90.0f, 30.0f }, { 90.0f, 70.0f }, { 90.0f, 110.0f }, { 90.0f, 150.0f } }, 40.0f, { 10.0f, 10.0f } };
    std::vector<int> places;
    int releases = 0;
};
} // namespace

TEST (GrColumn, showsNothingForGainAboveZeroAndIsFullBeyondTwentyFourDecibels)
{
    kt::CountingWindow window (40, 100);
    float reduction = 3.0f;
    cindral::GrColumn column ([&reduction] { return reduction; });
    column.setBounds (0, 0, 12, 80);
    window.hold (column);
    column.timerCallback();
    EXPECT_EQ (column.value, 0.0f);
    EXPECT_EQ (column.litShare(), 0.0f);
    EXPECT_EQ (kt::paintComponent (column).getPixelAt (6, 1).getAlpha(), 0);

    reduction = -40.0f;
    column.timerCallback();
    EXPECT_EQ (column.value, -24.0f);
    EXPECT_EQ (column.litShare(), 1.0f);
    EXPECT_EQ (kt::paintComponent (column).getPixelAt (6, 40), juce::Colour (0xff8b6cffu));

    window.repaints = 0;
    reduction = -23.97f;
    column.timerCallback();
    EXPECT_EQ (window.repaints, 0) << "a change of 0.05 dB or less repaints nothing";
    reduction = -12.0f;
    column.timerCallback();
    EXPECT_EQ (window.repaints, 1);
}

TEST (SlideSwitch, twoPositionsToggleAnywhereAndThreeStepTowardTheClickedHalf)
{
    cindral::SlideSwitch slide;
    slide.setSize (200, 40);
    slide.track = { 80.0f, 10.0f, 60.0f, 20.0f }; // centre x 110
    std::vector<int> changes;
    slide.onChange = [&changes] (int p) { changes.push_back (p); };
    kt::click (slide, { 85.0f, 20.0f });
    kt::click (slide, { 135.0f, 20.0f });
    EXPECT_EQ (changes, (std::vector<int> { 1, 0 }));

    changes.clear();
    slide.positions = 3;
    kt::click (slide, { 100.0f, 20.0f }); // left of centre at 0: nothing
    kt::click (slide, { 110.0f, 20.0f });
    kt::click (slide, { 139.0f, 20.0f });
    kt::click (slide, { 139.0f, 20.0f }); // at the end: nothing
    slide.reversed = true;
    kt::click (slide, { 139.0f, 20.0f });
    EXPECT_EQ (changes, (std::vector<int> { 1, 2, 1 }));

    int popups = 0;
    slide.onPopup = [&popups] { ++popups; };
    kt::rightClick (slide, { 139.0f, 20.0f });
    EXPECT_EQ (popups, 1);
    EXPECT_EQ (slide.position, 1);
}

TEST (ChannelLever, aClickAwayFromTheHandlePicksThePlaceUnderItAndADragSettlesOnTheNearest)
{
    FourChannels f;
    // The stops lie at 20, 60, 100 and 140 in the lever.
    EXPECT_EQ (f.lever.travelFor (1.5f), 80.0f);
    EXPECT_EQ (f.lever.travelFor (7.0f), 140.0f);
    EXPECT_EQ (f.lever.placeAt (0.0f), 0.0f);
    EXPECT_EQ (f.lever.placeAt (160.0f), 3.0f);
    EXPECT_FLOAT_EQ (f.lever.placeAt (110.0f), 2.25f);

    kt::click (f.lever, { 30.0f, 101.0f }); // a click near the third stop
    EXPECT_EQ (f.lever.place, 2);
    EXPECT_EQ (f.places, (std::vector<int> { 2 }));
    EXPECT_TRUE (f.lever.isTimerRunning()) << "the spring carries the handle there";
    while (f.lever.isTimerRunning())
        f.lever.timerCallback();
    EXPECT_EQ (f.lever.position, 2.0f);

    // Grabbed on the handle (at y 100) 6 units below its centre and dragged 17 units (position 2.425).
    kt::dragAcross (f.lever, { 30.0f, 106.0f }, { 30.0f, 123.0f });
    EXPECT_EQ (f.lever.place, 2) << "2.425 settles on 2";
    EXPECT_EQ (f.places, (std::vector<int> { 2 }));
    EXPECT_EQ (f.releases, 2);

    kt::dragAcross (f.lever, { 30.0f, 100.0f }, { 30.0f, 128.0f }); // to 2.7: nearest 3
    EXPECT_EQ (f.lever.place, 3);
    EXPECT_EQ (f.places, (std::vector<int> { 2, 3 }));
}

TEST (CabinetScreen, aNumberedNameSplitsIntoNumberAndCaptionAndOffDims)
{
    const auto ink = kt::editionInk();
    cindral::CabinetScreen screen (ink, nullptr);
    cindral::Readout caption, number;
    screen.caption = &caption;
    screen.number = &number;
    juce::String name = "12: Fliptop 1x15";
    screen.nameSource = [&name] { return name; };
    screen.refreshCaption();
    EXPECT_EQ (number.text, "12");
    EXPECT_EQ (caption.text, "Fliptop 1x15");
    EXPECT_EQ (caption.colour, ink.value);

    name = "A1: Fliptop";
    screen.refreshCaption();
    EXPECT_EQ (number.text, "");
    EXPECT_EQ (caption.text, "A1: Fliptop");

    name = "OFF";
    screen.refreshCaption();
    EXPECT_EQ (caption.colour, ink.value.withAlpha (static_cast<juce::uint8> (115))) << "the least alpha 0.45";
    EXPECT_EQ (screen.fader.getAlpha(), 128.0f / 255.0f);
    name = "1: Club";
    screen.refreshCaption();
    EXPECT_EQ (screen.fader.getAlpha(), 1.0f);
}

TEST (CabinetScreen, withoutAGearTheFaderSpansTheWidthAndTheRightEdgeDoesNothing)
{
    cindral::CabinetScreen screen (kt::editionInk(), nullptr);
    screen.setSize (200, 30);
    EXPECT_EQ (screen.fader.getBounds(), juce::Rectangle<int> (0, 0, 200, 30));
    EXPECT_TRUE (screen.gearZone().isEmpty());
    kt::click (screen, { 198.0f, 15.0f });

    int gears = 0;
    screen.onGear = [&gears] { ++gears; };
    screen.resized();
    EXPECT_EQ (screen.fader.getWidth(), 162);
    kt::click (screen, { 198.0f, 15.0f });
    kt::click (screen, { 150.0f, 15.0f });
    EXPECT_EQ (gears, 1);
}

TEST (CabinetScreen, draggingPicksCabinetsAsItPassesThemCommitsOnReleaseAndIgnoresTheRefresh)
{
    cindral::CabinetScreen screen (kt::editionInk(), nullptr);
    screen.setSize (238, 30); // fader 200 wide: margin 26, travel 148
    screen.count = 5;
    int current = 1;
    screen.indexSource = [&current] { return current; };
    std::vector<int> picks, commits;
    screen.onPick = [&picks] (int i) { picks.push_back (i); };
    screen.onCommit = [&commits] (int i) { commits.push_back (i); };
    screen.onGear = [] {};
    screen.resized();
    screen.refreshCaption();
    EXPECT_FLOAT_EQ (screen.fader.value, 0.25f);

    auto& fader = screen.fader;
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> press (26.0f + 0.25f * 148.0f, 15.0f);
    fader.mouseDown (kt::eventFrom (fader, press, press, held, false));
    fader.mouseDrag (kt::eventFrom (fader, press, press + juce::Point<float> (40.0f, 0.0f), held));
    EXPECT_EQ (picks, (std::vector<int> { 2 }));
    EXPECT_FLOAT_EQ (fader.value, 0.5f) << "the fader snaps to the cabinet";
    current = 4;
    screen.refreshCaption();
    EXPECT_FLOAT_EQ (fader.value, 0.5f) << "the refresh leaves a dragged fader alone";
    fader.mouseDrag (kt::eventFrom (fader, press, press + juce::Point<float> (75.0f, 0.0f), held));
    fader.mouseUp (kt::eventFrom (fader, press, press + juce::Point<float> (75.0f, 0.0f)));
    EXPECT_EQ (picks, (std::vector<int> { 2, 3 }));
    EXPECT_EQ (commits, (std::vector<int> { 3 }));
    EXPECT_EQ (screen.dragIndex, -1);
    screen.refreshCaption();
    EXPECT_FLOAT_EQ (fader.value, 1.0f) << "once let go it follows the source again";
}

TEST (Readout, aTextWiderThanTheReadoutIsSqueezedToFitNotClipped)
{
    cindral::Readout readout;
    readout.ink = kt::editionInk();
    readout.colour = juce::Colours::white;
    readout.height = 20.0f;
    readout.text = "A VERY LONG CABINET NAME";
    readout.setSize (60, 30);
    const auto image = kt::paintComponent (readout);
    auto leftmost = 60, rightmost = -1;
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 30; ++y)
            if (image.getPixelAt (x, y).getAlpha() > 200 && image.getPixelAt (x, y).getRed() > 200)
            {
                leftmost = std::min (leftmost, x);
                rightmost = std::max (rightmost, x);
            }
    EXPECT_LE (leftmost, 4);
    EXPECT_GE (rightmost, 55);
}
