#include "editions/b/QuorFace.h"

#include <gtest/gtest.h>

using namespace kestruneamp::quor;

namespace
{
// Read while the program loads, before main: the derived inks must already hold their values then.
const juce::uint32 accentVeilAtLoad = accentVeil.getARGB();
const juce::uint32 inkVeilAtLoad = inkVeil.getARGB();
} // namespace

TEST (QuorFace, theDerivedInksHoldTheirValuesFromTheStart)
{
    EXPECT_EQ (accentVeilAtLoad, 0xCCFF8A3Du);
    EXPECT_EQ (inkVeilAtLoad, 0x8CD6DAD2u);
    EXPECT_EQ (inkCool.getARGB(), 0xFFD6DAD2u);
    EXPECT_EQ (inkWarm.getARGB(), 0xFFF6F1E2u);
    EXPECT_EQ (inkShadow.getARGB(), 0xB3000000u);
    EXPECT_EQ (cabinetScreenArea, juce::Rectangle<float> (1244.0f, 792.0f, 220.0f, 38.0f));
    EXPECT_EQ (readoutArea, juce::Rectangle<float> (1232.0f, 770.0f, 244.0f, 20.0f));
    EXPECT_EQ (landscapeWords.size(), landscapeTitles.size());
}
