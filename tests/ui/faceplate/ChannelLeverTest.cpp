#include "faceplate/ChannelLever.h"

#include "kit/FaceplateTypeface.h"
#include "kit/TrackedText.h"

#include "WidgetEvents.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::pressEvent;

namespace
{
// Four channels, 30 px apart (handles at y 15, 45, 75, 105); the owner accepts or refuses.
struct LeverFixture
{
    ChannelLever lever { 4 };
    bool accept = false;
    std::vector<int> requests;

    LeverFixture()
    {
        lever.setSize (160, 120);
        lever.select ({ "Clean", "Crunch", "Lead", "Bass" }, 0);
        lever.onChange = [this] (int c) {
            requests.push_back (c);
            if (accept)
                lever.selected = c;
        };
    }

    void settle()
    {
        for (int t = 0; t < 200 && lever.isTimerRunning(); ++t)
            lever.timerCallback();
    }
};

void wheelDown (ChannelLever& lever)
{
    juce::MouseWheelDetails details {};
    details.deltaY = -1.0f;
    lever.mouseWheelMove (pressEvent (lever, { 5.0f, 5.0f }, { 5.0f, 5.0f }), details);
}
} // namespace

TEST (ChannelLever, aRefusedRequestSpringsBackWhetherDraggedNamedOrWheeled)
{
    LeverFixture f;
    const std::function<void()> asks[] {
        [&] {
            f.lever.mouseDown (pressEvent (f.lever, { 18.0f, 15.0f }, { 18.0f, 15.0f }));
            f.lever.mouseDrag (pressEvent (f.lever, { 18.0f, 75.0f }, { 18.0f, 15.0f }));
            f.lever.mouseUp (pressEvent (f.lever, { 18.0f, 75.0f }, { 18.0f, 15.0f }, {}));
        },
        [&] { f.lever.mouseDown (pressEvent (f.lever, { 80.0f, 45.0f }, { 80.0f, 45.0f })); },
        [&] { wheelDown (f.lever); },
    };
    const int asked[] { 2, 1, 1 };
    for (int i = 0; i < 3; ++i)
    {
        f.requests.clear();
        asks[i]();
        EXPECT_EQ (f.requests, (std::vector<int> { asked[i] })) << i;
        f.settle();
        EXPECT_EQ (f.lever.place, 0) << i;
        EXPECT_EQ (f.lever.position, 0.0f) << i;
    }
}

TEST (ChannelLever, aDragAcrossSeveralDetentsAsksOnceForWhereItIsReleased)
{
    LeverFixture f;
    f.accept = true;
    f.lever.mouseDown (pressEvent (f.lever, { 18.0f, 15.0f }, { 18.0f, 15.0f }));
    for (const auto y : { 45.0f, 75.0f, 105.0f, 75.0f })
        f.lever.mouseDrag (pressEvent (f.lever, { 18.0f, y }, { 18.0f, 15.0f }));
    f.lever.mouseUp (pressEvent (f.lever, { 18.0f, 75.0f }, { 18.0f, 15.0f }, {}));
    EXPECT_EQ (f.requests, (std::vector<int> { 2 }));
    f.settle();
    EXPECT_EQ (f.lever.place, 2);
}

TEST (ChannelLever, aPressNearTheHandleGrabsItAndFartherMakesItJump)
{
    const struct
    {
        float pressY;
        float position;
    } cases[] = { { 26.0f, 0.0f }, { 28.0f, 13.0f / 30.0f } };
    for (const auto& c : cases)
    {
        LeverFixture f;
        f.lever.mouseDown (pressEvent (f.lever, { 18.0f, c.pressY }, { 18.0f, c.pressY }));
        EXPECT_NEAR (f.lever.position, c.position, 1.0e-5f) << c.pressY;
    }
}

TEST (ChannelLever, aLeverForOneChannelCannotMove)
{
    ChannelLever lever (1);
    lever.setSize (160, 60);
    lever.select ({ "Only" }, 0);
    EXPECT_EQ (lever.slots.size(), 1u);
    EXPECT_FLOAT_EQ (lever.slots[0].getHeight(), 24.0f);
    lever.mouseDown (pressEvent (lever, { 18.0f, 0.0f }, { 18.0f, 0.0f }));
    lever.mouseDrag (pressEvent (lever, { 18.0f, 60.0f }, { 18.0f, 0.0f }));
    lever.mouseUp (pressEvent (lever, { 18.0f, 60.0f }, { 18.0f, 0.0f }, {}));
    wheelDown (lever);
    EXPECT_EQ (lever.place, 0);
    EXPECT_EQ (lever.position, 0.0f);
}

TEST (ChannelLever, aLongNameEndsInAnEllipsisAndKeepsThreeCharacters)
{
    const auto font = setFaceplateFont (loadFaceplateTypeface(), 13.0f);
    const auto ellipsis = juce::String::charToString (0x2026);
    const auto fitted = ChannelLever::fittedName ("OVERDRIVE CHANNEL", font, 0.1f, 60.0f);
    EXPECT_TRUE (fitted.endsWith (ellipsis));
    EXPECT_LE (trackedTextWidth (fitted, font, 0.1f), 60.0f);
    EXPECT_EQ (ChannelLever::fittedName ("OVERDRIVE", font, 0.1f, 1.0f).length(), 3);
    EXPECT_EQ (ChannelLever::fittedName ("AB", font, 0.1f, 1.0f), "AB");
}

TEST (ChannelLever, selectingFromOutsideWhileHiddenJumps)
{
    LeverFixture f;
    f.lever.select (f.lever.names, 3);
    EXPECT_EQ (f.lever.position, 3.0f);
    EXPECT_FALSE (f.lever.isTimerRunning());
}
