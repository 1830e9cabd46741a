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

TEST (DetentLever, aDragSnapsOnlyWithinThreeQuartersOfAFifthOfAPlace)
{
    const struct
    {
        float at, position;
        int place;
    } cases[] { { 1.8f, 2.0f, 2 }, { 1.7f, 1.7f, 0 }, { 2.5f, 2.5f, 0 }, { 2.22f, 2.22f, 0 }, { 2.21f, 2.0f, 2 } };
    for (const auto& c : cases)
    {
        Lever lever (4);
        std::vector<int> reported;
        lever.onPlace = [&] (int p) { reported.push_back (p); };
        lever.dragTo (15.0f + 30.0f * c.at);
        EXPECT_NEAR (lever.position, c.position, 1e-5f) << c.at;
        EXPECT_EQ (lever.place, c.place) << c.at;
        EXPECT_EQ (reported.size(), c.place != 0 ? 1u : 0u) << c.at;
    }
}

TEST (DetentLever, aWheelNotchUpReportsAtOnceThenGlidesPastTheNewPlaceAndSettles)
{
    Lever lever (4);
    lever.springTo (2);
    while (lever.isTimerRunning())
        lever.timerCallback();
    std::vector<int> reported;
    std::vector<float> travel;
    lever.onPlace = [&] (int p) { reported.push_back (p); };
    lever.onTravel = [&] (float p) { travel.push_back (p); };

    wheel (lever, 0.25f);
    EXPECT_EQ (reported, (std::vector<int> { 1 }));
    EXPECT_EQ (lever.place, 1);
    EXPECT_TRUE (travel.empty()) << "the spring reports the way";
    auto ticks = 0;
    while (lever.isTimerRunning() && ticks < 200)
    {
        lever.timerCallback();
        ++ticks;
    }
    EXPECT_NEAR (ticks, 44, 1);
    EXPECT_EQ (lever.position, 1.0f);
    EXPECT_EQ (travel.size(), static_cast<size_t> (ticks));
    EXPECT_NEAR (*std::min_element (travel.begin(), travel.end()), 0.974f, 0.003f);

    // A notch beyond the last place keeps it, reports nothing, and the spring stops at once.
    lever.springTo (3);
    while (lever.isTimerRunning())
        lever.timerCallback();
    reported.clear();
    wheel (lever, -0.25f);
    EXPECT_TRUE (reported.empty());
    EXPECT_TRUE (lever.isTimerRunning());
    lever.timerCallback();
    EXPECT_FALSE (lever.isTimerRunning());
    EXPECT_EQ (lever.position, 3.0f);
}
