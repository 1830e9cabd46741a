#include "face/FaceDrawing.h"

#include "ComponentImage.h"
#include "WidgetHarness.h"

#include <gtest/gtest.h>

namespace kt = kestrune::testing;
using namespace kestruneamp::face;

namespace
{
// A picture whose only pixels above half alpha form the given square; the rest at alpha 128.
juce::Image pictureWithSquare (juce::Rectangle<int> square, int side = 16)
{
    juce::Image picture (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    g.fillAll (juce::Colours::white.withAlpha (static_cast<juce::uint8> (128)));
    g.setColour (juce::Colours::white);
    g.fillRect (square);
    return picture;
}
} // namespace

TEST (CachedOpaqueBounds, countsPixelsAboveHalfAlphaOnceAndGivesAFreedStoreNoStaleBounds)
{
    {
        const auto picture = pictureWithSquare ({ 3, 4, 5, 2 });
        EXPECT_EQ (cachedOpaqueBounds (picture), juce::Rectangle<float> (3.0f, 4.0f, 5.0f, 2.0f));
        EXPECT_EQ (cachedOpaqueBounds (pictureWithSquare ({})), juce::Rectangle<float>()) << "alpha 128 is not counted";
    }
    // Pictures freed and others made, perhaps at the same address, get their own bounds.
    for (int i = 0; i < 20; ++i)
    {
        const auto picture = pictureWithSquare ({ i % 8, 1, 2, 3 });
        EXPECT_EQ (cachedOpaqueBounds (picture), juce::Rectangle<float> (static_cast<float> (i % 8), 1.0f, 2.0f, 3.0f)) << i;
    }

    // A cached picture changed afterwards keeps the bounds it was first given.
    auto picture = pictureWithSquare ({ 0, 0, 2, 2 });
    EXPECT_EQ (cachedOpaqueBounds (picture), juce::Rectangle<float> (0.0f, 0.0f, 2.0f, 2.0f));
    picture.setPixelAt (15, 15, juce::Colours::white);
    EXPECT_EQ (cachedOpaqueBounds (picture), juce::Rectangle<float> (0.0f, 0.0f, 2.0f, 2.0f));
    EXPECT_EQ (cachedOpaqueBounds (juce::Image()), juce::Rectangle<float>());
}

TEST (CachedOpaqueBounds, letsAPictureNoOneElseHoldsGoAndKeepsTheOthers)
{
    // Tells when a pixel store is freed.
    struct Freed : juce::ImagePixelData::Listener
    {
        bool freed = false;
        void imageDataChanged (juce::ImagePixelData*) override {}
        void imageDataBeingDeleted (juce::ImagePixelData*) override { freed = true; }
    } watch;

    auto kept = pictureWithSquare ({ 0, 0, 2, 2 });
    EXPECT_EQ (cachedOpaqueBounds (kept), juce::Rectangle<float> (0.0f, 0.0f, 2.0f, 2.0f));
    juce::ImagePixelData* store = nullptr;
    {
        const auto dropped = pictureWithSquare ({ 1, 1, 3, 3 }); // the art of an editor that closes
        store = dropped.getPixelData();
        store->listeners.add (&watch);
        EXPECT_EQ (cachedOpaqueBounds (dropped), juce::Rectangle<float> (1.0f, 1.0f, 3.0f, 3.0f));
    }
    const auto next = pictureWithSquare ({ 2, 2, 1, 1 }); // the art of the next editor
    EXPECT_EQ (cachedOpaqueBounds (next), juce::Rectangle<float> (2.0f, 2.0f, 1.0f, 1.0f));
    EXPECT_TRUE (watch.freed);
    if (! watch.freed)
        store->listeners.remove (&watch);

    // The picture still held keeps its entry: changed, it still gives the bounds it was first given.
    kept.setPixelAt (15, 15, juce::Colours::white);
    EXPECT_EQ (cachedOpaqueBounds (kept), juce::Rectangle<float> (0.0f, 0.0f, 2.0f, 2.0f));
}

TEST (DrawCap, aPictureWithoutOpaquePixelsTakesTheDrawnBarAndNoGlow)
{
    const auto empty = pictureWithSquare ({});
    auto image = kt::blankImage (60, 40);
    {
        juce::Graphics g (image);
        drawCap (g, &empty, { 30.0f, 20.0f }, 40.0f, 0.0f, 1.0f);
        drawCapGlow (g, &empty, juce::Colours::red, { 30.0f, 20.0f }, 40.0f, 0.0f, 1.0f);
    }
    EXPECT_EQ (image.getPixelAt (30, 20), juce::Colour (0xff808080u)) << "the grey bar, 40 by 16";
    EXPECT_EQ (image.getPixelAt (30, 29).getAlpha(), 0) << "below the bar";
    EXPECT_EQ (image.getPixelAt (5, 20).getAlpha(), 0) << "no glow";
}

TEST (DrawCap, aCapPictureIsScaledToItsOpaqueWidthTurnedAndCentred)
{
    const auto cap = kt::capPicture (10, 20, 5); // opaque box 10 × 20 inside 20 × 30
    auto image = kt::blankImage (80, 80);
    {
        juce::Graphics g (image);
        drawCap (g, &cap, { 40.0f, 40.0f }, 20.0f, juce::MathConstants<float>::halfPi, 0.5f); // 20 wide, 20 long, lying
    }
    EXPECT_EQ (image.getPixelAt (40, 35).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (31, 40).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (40, 28).getAlpha(), 0) << "10 units of cap width across after the turn";
    EXPECT_EQ (image.getPixelAt (52, 40).getAlpha(), 0);
}
