#include "faceplate/ToggleSwitch.h"

#include "WidgetEvents.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::pressDragRelease;

namespace
{
struct SwitchFixture
{
    ToggleSwitch toggle;
    std::vector<int> changes;

    explicit SwitchFixture (juce::StringArray labels)
    {
        toggle.labels = std::move (labels);
        toggle.setSize (120, 30);
        toggle.onChange = [this] (int i) { changes.push_back (i); };
    }
};
} // namespace

TEST (ToggleSwitch, aTwoPositionSwitchTogglesOnEveryClickWhereverItLands)
{
    SwitchFixture f ({ "Off", "On" });
    for (const auto x : { 5.0f, 115.0f, 60.0f, 2.0f })
        pressDragRelease (f.toggle, { x, 20.0f }, { x, 20.0f });
    EXPECT_EQ (f.changes, (std::vector<int> { 1, 0, 1, 0 }));
}

TEST (ToggleSwitch, aClickStepsTowardsTheClickedSideAndBouncesAtTheEnds)
{
    SwitchFixture f ({ "A", "B", "C" });
    const auto clickAt = [&] (float dx) {
        const auto x = f.toggle.knobCentreX() + dx;
        pressDragRelease (f.toggle, { x, 20.0f }, { x, 20.0f });
    };
    clickAt (-3.0f); // left of the knob at the first place: bounces right
    clickAt (3.0f);
    clickAt (3.0f); // at the last place: bounces left
    EXPECT_EQ (f.changes, (std::vector<int> { 1, 2, 1 }));
}

TEST (ToggleSwitch, aDragOfSixPixelsStepsOnceAndFivePixelsIsAClick)
{
    SwitchFixture f ({ "A", "B", "C" });
    pressDragRelease (f.toggle, { 10.0f, 20.0f }, { 30.0f, 20.0f }); // 20 px right: one step only
    EXPECT_EQ (f.changes, (std::vector<int> { 1 }));

    f.changes.clear();
    const auto x = f.toggle.knobCentreX() - 10.0f;
    f.toggle.mouseDown (kestrune::testing::pressEvent (f.toggle, { x, 20.0f }, { x, 20.0f }));
    f.toggle.mouseDrag (kestrune::testing::pressEvent (f.toggle, { x - 5.0f, 20.0f }, { x, 20.0f }));
    EXPECT_TRUE (f.changes.empty());
    f.toggle.mouseUp (kestrune::testing::pressEvent (f.toggle, { x - 5.0f, 20.0f }, { x, 20.0f }, {}));
    EXPECT_EQ (f.changes, (std::vector<int> { 0 })) << "the release clicks left of the knob";
}

TEST (ToggleSwitch, offNamesAreShownAsZero)
{
    for (const auto* name : { "off", " OFF ", "0", "Off" })
        EXPECT_TRUE (ToggleSwitch::isOffLabel (name)) << name;
    EXPECT_FALSE (ToggleSwitch::isOffLabel ("offset"));

    SwitchFixture f ({ " Off", "Boost" });
    EXPECT_FLOAT_EQ (f.toggle.labelWidth (0), ToggleSwitch::measureLabel ("0"));
    EXPECT_FLOAT_EQ (f.toggle.labelWidth (2), 0.0f);
}

TEST (ToggleSwitch, compactCaptionsShortenTwoLongWordsOnly)
{
    const struct
    {
        const char* caption;
        bool compact;
        const char* shown;
    } cases[] = { { "Bright Cap", true, "B-Cap" }, { "Bright", true, "Bright" }, { "Lo Hi", true, "Lo Hi" }, { "Deep Bright Cap", true, "Deep Bright Cap" }, { "Bright Cap", false, "Bright Cap" } };
    for (const auto& c : cases)
    {
        ToggleSwitch toggle;
        toggle.caption = c.caption;
        toggle.compact = c.compact;
        EXPECT_EQ (toggle.captionText(), c.shown) << c.caption;
    }
}

TEST (ToggleSwitch, aSwitchWithoutNamesNeverChanges)
{
    SwitchFixture f ({});
    pressDragRelease (f.toggle, { 10.0f, 20.0f }, { 40.0f, 20.0f });
    pressDragRelease (f.toggle, { 10.0f, 20.0f }, { 10.0f, 20.0f });
    EXPECT_TRUE (f.changes.empty());
}
