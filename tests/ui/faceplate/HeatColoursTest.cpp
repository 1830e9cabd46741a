#include "faceplate/HeatColours.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

TEST (HeatColours, theFiveLevelsAreExactAndLevelsOutsideAreClamped)
{
    const struct
    {
        int level;
        juce::uint32 argb;
    } cases[] = { { 0, 0xff4d7cf0u }, { 1, 0xff7679f8u }, { 2, 0xffa57ae3u }, { 3, 0xffef8759u }, { 4, 0xffff3b30u }, { -1, 0xff4d7cf0u }, { 7, 0xffff3b30u } };
    for (const auto& c : cases)
        EXPECT_EQ (heatColour (c.level).getARGB(), c.argb) << c.level;
}

TEST (HeatColours, theGradientMeetsItsStopsAndClampsItsPosition)
{
    const struct
    {
        float position;
        juce::uint32 argb;
    } cases[] = { { -0.5f, 0xff4d7cf0u }, { 0.0f, 0xff4d7cf0u }, { 0.45f, 0xff9778ffu }, { 0.8f, 0xffff8a3du }, { 1.0f, 0xffff3b30u }, { 3.0f, 0xffff3b30u } };
    for (const auto& c : cases)
        EXPECT_EQ (heatGradientColour (c.position).getARGB(), c.argb) << c.position;

    EXPECT_EQ (&buildHeatGradient(), &buildHeatGradient());
}
