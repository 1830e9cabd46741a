#include "face/PlateSlider.h"

#include "SyntheticInput.h"
#include "WidgetHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kt = kestrune::testing;
using kestruneamp::face::PlateSlider;

namespace
{
// A slider 126 wide (track 74 from x 26 to 100) that writes down what it reports.
struct RecordedPlate
{
    explicit RecordedPlate (int steps) : plate (nullptr, juce::Colours::white, juce::Colours::orange, steps)
    {
        plate.setBounds (0, 0, 126, 30);
        plate.onDragStart = [this] { log.push_back ("start"); };
        plate.onDragEnd = [this] { log.push_back ("end"); };
        plate.onChange = [this] (float v) { log.push_back ("change " + juce::String (v, 2).toStdString()); };
        plate.onStep = [this] (int i) { log.push_back ("step " + std::to_string (i)); };
    }

    PlateSlider plate;
    std::vector<std::string> log;
};
} // namespace

TEST (PlateSlider, aPressNearTheHandleGrabsItAndOneFurtherAwayJumpsThenDragsFromThere)
{
    RecordedPlate r (0);
    r.plate.value = 0.5f; // handle at 63
    kt::dragAcross (r.plate, { 79.0f, 15.0f }, { 79.0f + 7.4f, 15.0f });
    EXPECT_FLOAT_EQ (r.plate.value, 0.5f + 7.0f / 74.0f) << "16 units off: grabbed where it was, then dragged by 7 whole units";
    EXPECT_EQ (r.log, (std::vector<std::string> { "start", "change 0.59", "end" }));

    r.log.clear();
    r.plate.value = 0.5f;
    kt::dragAcross (r.plate, { 81.0f, 15.0f }, { 88.4f, 15.0f });
    EXPECT_NEAR (r.plate.value, (81.0f - 26.0f + 7.0f) / 74.0f, 1e-6f) << "17 units off: jumped to the press, then dragged";
    EXPECT_EQ (r.log.size(), 4u);
}

TEST (PlateSlider, aSteppedSliderStoresWholeStepsAndReportsEachNewStepOnce)
{
    RecordedPlate r (5);
    r.plate.setValue (0.6f);
    EXPECT_EQ (r.plate.value, 0.5f);
    r.plate.setValue (0.55f);
    r.plate.setValue (-3.0f);
    r.plate.setValue (7.0f);
    EXPECT_EQ (r.plate.value, 1.0f);
    EXPECT_EQ (r.log, (std::vector<std::string> { "step 2", "step 0", "step 4" })) << "never a change";

    r.log.clear();
    r.plate.mouseDoubleClick (kt::mouseEventAt (r.plate, { 40.0f, 15.0f }));
    EXPECT_TRUE (r.log.empty()) << "a stepped slider ignores double clicks";
}

TEST (PlateSlider, aDoubleClickOnAContinuousSliderRestoresTheDefaultAsOneGesture)
{
    RecordedPlate r (0);
    r.plate.value = 0.8f;
    r.plate.defaultValue = 0.25f;
    r.plate.mouseDoubleClick (kt::mouseEventAt (r.plate, { 40.0f, 15.0f }));
    r.plate.mouseDoubleClick (kt::mouseEventAt (r.plate, { 40.0f, 15.0f }));
    EXPECT_EQ (r.log, (std::vector<std::string> { "start", "change 0.25", "end", "start", "end" }));
}

TEST (PlateSlider, aPopupClickOnlyOpensThePopupAndAReleaseOutsideEndsTheHover)
{
    RecordedPlate r (0);
    int popups = 0;
    std::vector<bool> hovers;
    r.plate.onPopup = [&popups] { ++popups; };
    r.plate.onHover = [&hovers] (bool h) { hovers.push_back (h); };
    kt::rightClick (r.plate, { 40.0f, 15.0f });
    EXPECT_EQ (popups, 1);
    EXPECT_TRUE (r.log.empty());

    kt::dragAcross (r.plate, { 26.0f, 15.0f }, { 200.0f, 40.0f });
    EXPECT_EQ (r.plate.value, 1.0f);
    EXPECT_EQ (hovers, (std::vector<bool> { false }));
}

TEST (PlateSlider, aSliderTooShortForATrackNeverTakesAValueFromThePointer)
{
    RecordedPlate r (0);
    r.plate.setBounds (0, 0, 40, 30);
    r.plate.value = 0.3f;
    kt::dragAcross (r.plate, { 26.0f, 15.0f }, { 30.0f, 15.0f });
    EXPECT_EQ (r.plate.value, 0.3f);
}
