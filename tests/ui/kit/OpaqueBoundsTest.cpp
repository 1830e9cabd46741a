#include "kit/OpaqueBounds.h"

#include <gtest/gtest.h>

namespace
{
using kestruneamp::face::opaqueBounds;

// A 12 by 9 picture whose pixels at or below half alpha (128) cover everything, with the square
// from column 4 to 7 and row 2 to 5 at the given alpha.
juce::Image squareOn (juce::Image::PixelFormat format, int alphaOfSquare)
{
    juce::Image picture (format, 12, 9, true);
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < 9; ++y)
    {
        for (int x = 0; x < 12; ++x)
        {
            const bool inSquare = x >= 4 && x <= 7 && y >= 2 && y <= 5;
            pixels.setPixelColour (x, y, juce::Colours::white.withAlpha (static_cast<juce::uint8> (inSquare ? alphaOfSquare : 128)));
        }
    }
    return picture;
}
} // namespace

TEST (OpaqueBounds, holdsEveryPixelAboveHalfAlphaAndOnlyThose)
{
    for (const auto format : { juce::Image::ARGB, juce::Image::SingleChannel })
    {
        SCOPED_TRACE (format == juce::Image::ARGB ? "ARGB" : "single channel");
        EXPECT_EQ (opaqueBounds (squareOn (format, 129)), juce::Rectangle<float> (4.0f, 2.0f, 4.0f, 4.0f));
        EXPECT_EQ (opaqueBounds (squareOn (format, 128)), juce::Rectangle<float>());

        auto oneMore = squareOn (format, 255);
        oneMore.setPixelAt (11, 8, juce::Colours::black);
        EXPECT_EQ (opaqueBounds (oneMore), juce::Rectangle<float> (4.0f, 2.0f, 8.0f, 7.0f));
    }
}

TEST (OpaqueBounds, countsEveryPixelOfAPictureWithoutAlphaAndNoneOfANullOne)
{
    EXPECT_EQ (opaqueBounds (juce::Image (juce::Image::RGB, 7, 3, true)), juce::Rectangle<float> (0.0f, 0.0f, 7.0f, 3.0f));
    EXPECT_EQ (opaqueBounds (juce::Image (juce::Image::ARGB, 7, 3, true)), juce::Rectangle<float>());
    EXPECT_EQ (opaqueBounds (juce::Image()), juce::Rectangle<float>());
}
