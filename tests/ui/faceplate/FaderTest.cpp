#include "faceplate/Fader.h"

#include "ComponentImage.h"
#include "GoldenImage.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

TEST (Fader, fadersMatchTheirGoldenImage)
{
    // Bottom, middle and top, active and not, and a proportion beyond the top (clamped).
    const struct
    {
        float proportion;
        bool active;
    } faders[] = { { 0.0f, false }, { 0.5f, false }, { 1.0f, false }, { 0.3f, true }, { 1.7f, true } };

    auto image = kestrune::testing::blankImage (200, 110);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff111119u));
        float x = 5.0f;
        for (const auto& f : faders)
        {
            drawFader (g, juce::Colour (0xffff8a3du), f.active, { x, 5.0f, 30.0f, 100.0f }, f.proportion);
            x += 38.0f;
        }
    }
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (image, juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("faders.png")));
}

TEST (Fader, theCapTravelsFromTheBottomToTheTopOfTheArea)
{
    // Area height 100: travel 88; the cap's centre line (1.5 high) spans y c - 0.75 .. c + 0.75,
    // c = 6 + 88 × (1 - p), in the accent while not active.
    const juce::Colour accent (0xffff8a3du);
    for (const auto proportion : { 0.0f, 0.5f, 1.0f })
    {
        auto image = kestrune::testing::blankImage (30, 100);
        {
            juce::Graphics g (image);
            drawFader (g, accent, false, { 0.0f, 0.0f, 30.0f, 100.0f }, proportion);
        }
        const auto centre = 6.0f + 88.0f * (1.0f - proportion);
        int reddest = -1;
        int best = -1;
        for (int y = 0; y < 100; ++y)
            if (const auto red = image.getPixelAt (15, y).getRed(); red > best && image.getPixelAt (15, y).getGreen() < 200)
            {
                best = red;
                reddest = y;
            }
        EXPECT_NEAR (static_cast<float> (reddest) + 0.5f, centre, 1.0f) << proportion;
    }
}
