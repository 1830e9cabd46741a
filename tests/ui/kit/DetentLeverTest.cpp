#include "kit/DetentLever.h"

#include "SyntheticInput.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

namespace
{
// A lever whose places lie 30 px apart from y = 15.
struct Lever : face::DetentLever
{
    explicit Lever (int n) : face::DetentLever (n) { setSize (40, 30 * n); }
    float travelFor (float p) const override { return 15.0f + 30.0f * p; }
    float placeAt (float y) const override
    {
        return places < 2 ? 0.0f : juce::jlimit (0.0f, static_cast<float> (places - 1), (y - 15.0f) / 30.0f);
    }
};

void wheel (Lever& lever, float deltaY)
{
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    lever.mouseWheelMove (kestrune::testing::mouseEventAt (lever, { 5.0f, 5.0f }), details);
}
} // namespace

TEST (DetentLever, aOnePlaceSpringStepOvershootsSlightlyAndRestsAfterFortyFourTicks)
{
    Lever lever (3);
    lever.springTo (1);
    auto ticks = 0;
    auto highest = 0.0f;
    while (lever.isTimerRunning() && ticks < 200)
    {
        lever.timerCallback();
        highest = std::max (highest, lever.position);
        ++ticks;
    }
    EXPECT_EQ (ticks, 44);
    EXPECT_EQ (lever.position, 1.0f);
    EXPECT_NEAR (highest - 1.0f, 0.026f, 0.005f);
}

TEST (DetentLever, dragsSnapWithinAFifthOfAPlaceAndReportEachNewPlaceOnce)
{
    Lever lever (4);
    std::vector<int> reported;
    lever.onPlace = [&] (int p) { reported.push_back (p); };
    const struct
    {
        float y, position;
    } steps[] = { { 15.0f + 30.0f * 0.8f, 1.0f }, { 15.0f + 30.0f * 1.3f, 1.3f }, { 15.0f + 30.0f * 2.1f, 2.0f }, { 500.0f, 3.0f } };
    for (const auto& s : steps)
    {
        lever.dragTo (s.y);
        EXPECT_FLOAT_EQ (lever.position, s.position) << s.y;
    }
    EXPECT_EQ (reported, (std::vector<int> { 1, 2, 3 }));
    EXPECT_FALSE (lever.isTimerRunning());
}

TEST (DetentLever, theWheelStepsOnePlaceAndStopsAtTheEnds)
{
    Lever lever (2);
    std::vector<int> reported;
    lever.onPlace = [&] (int p) { reported.push_back (p); };
    wheel (lever, -0.1f); // down: the next place
    wheel (lever, -0.1f); // beyond the last: stays, reports nothing, still springs
    EXPECT_EQ (lever.place, 1);
    EXPECT_TRUE (lever.isTimerRunning());
    wheel (lever, 0.0f);
    wheel (lever, 0.2f);
    EXPECT_EQ (reported, (std::vector<int> { 1, 0 }));
}
