#include "face/Emblem.h"

#include "ComponentImage.h"
#include "WidgetHarness.h"

#include <gtest/gtest.h>

namespace kt = kestrune::testing;
using namespace kestruneamp::face;

namespace
{
// An emblem on a 200 × 200 face whose outline is a diamond inside its bounds (40, 40, 120, 120).
struct DiamondEmblem
{
    DiamondEmblem()
    {
        emblem.setBounds (40, 40, 120, 120);
        emblem.onClick = [this] { ++clicks; };
    }

    Emblem emblem { { { 100.0f, 40.0f }, { 160.0f, 100.0f }, { 100.0f, 160.0f }, { 40.0f, 100.0f } }, { 60.0f, 60.0f, 80.0f, 80.0f } };
    int clicks = 0;
};
} // namespace

TEST (Emblem, onlyItsOutlineTakesTheMouse)
{
    kt::CountingWindow window (200, 200);
    DiamondEmblem d;
    window.hold (d.emblem);
    EXPECT_FALSE (d.emblem.hitTest (5, 5)) << "a corner of its bounds, outside the diamond";
    EXPECT_TRUE (d.emblem.hitTest (60, 60));

    window.moveMouseTo ({ 45.0f, 45.0f });
    EXPECT_FALSE (d.emblem.isTimerRunning()) << "hovering outside the outline does not light it";
    EXPECT_EQ (d.emblem.glow.target, 0.0f);
    window.moveMouseTo ({ 100.0f, 100.0f });
    EXPECT_EQ (d.emblem.glow.target, 1.0f);
    for (int i = 0; i < 120 && d.emblem.isTimerRunning(); ++i)
        d.emblem.timerCallback();
    EXPECT_EQ (d.emblem.glow.position, 1.0f);
    EXPECT_FALSE (d.emblem.isTimerRunning());

    d.emblem.mouseUp (kt::eventFrom (d.emblem, { 5.0f, 5.0f }, { 5.0f, 5.0f }));
    EXPECT_EQ (d.clicks, 0);
    d.emblem.mouseUp (kt::eventFrom (d.emblem, { 60.0f, 60.0f }, { 60.0f, 60.0f }));
    EXPECT_EQ (d.clicks, 1);
}

TEST (Emblem, itsGlowPictureIsKeptWhileTheScaleStaysWithinAThousandth)
{
    DiamondEmblem d;
    EXPECT_FALSE (d.emblem.render (2.0f).isValid()) << "no tint, no picture";
    d.emblem.setTint (juce::Colour (0xff9778ffu));
    const auto first = d.emblem.render (2.0f);
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getWidth(), 160 + 2 * 10) << "the mask of 80 units at scale 2 and a glow margin of 10 pixels";
    EXPECT_EQ (d.emblem.render (2.0005f).getPixelData(), first.getPixelData());
    const auto again = d.emblem.render (2.01f);
    EXPECT_NE (again.getPixelData(), first.getPixelData());
    EXPECT_EQ (again.getWidth(), 161 + 2 * 10);
    d.emblem.setTint (juce::Colour (0xff5fc97au));
    EXPECT_EQ (d.emblem.renderedScale, 0.0f);
}

TEST (EmblemMask, isBrightWhereTheArtworkIsLightAndSharedUntilAskedForAnotherPlace)
{
    const auto mask = emblemMask (1.0f, { 0.0f, 0.0f }, { 85.0f, 86.5f });
    ASSERT_TRUE (mask.isValid());
    EXPECT_TRUE (mask.isSingleChannel());
    EXPECT_EQ (mask.getBounds(), juce::Rectangle<int> (0, 0, 85, 86));
    EXPECT_EQ (mask.getPixelAt (0, 0).getAlpha(), 0) << "outside the shield";
    EXPECT_GT (mask.getPixelAt (42, 15).getAlpha(), 200) << "the orange dot lights";
    EXPECT_EQ (emblemMask (1.0005f, { 0.0f, 0.0f }, { 85.0f, 86.5f }).getPixelData(), mask.getPixelData());
    EXPECT_NE (emblemMask (1.0f, { 1.0f, 0.0f }, { 85.0f, 86.5f }).getPixelData(), mask.getPixelData());
    EXPECT_FALSE (emblemMask (1.0f, {}, { 0.4f, 40.0f }).isValid()) << "below one pixel";

    auto image = kt::blankImage (100, 100);
    {
        juce::Graphics g (image);
        drawEmblem (g, { juce::Colour (0xff8a8698u), juce::Colour (0xff4b4858u), 0.8f, 0.28f, juce::Colour (0xffd8d2eeu) }, { 5.0f, 5.0f },
                    { 85.0f, 86.5f }, 1.0f);
    }
    EXPECT_GT (image.getPixelAt (47, 20).getAlpha(), 200);
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
}
