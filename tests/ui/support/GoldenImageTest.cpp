#include "GoldenImage.h"

#include "ComponentImage.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using kestrune::testing::blankImage;
using kestrune::testing::matchesGoldenImage;

juce::Image square (int x, juce::Colour colour)
{
    auto image = blankImage (40, 30);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    g.setColour (colour);
    g.fillRect (x, 10, 10, 10);
    return image;
}

struct Blessing
{
    Blessing() { setenv ("KESTRUNE_WRITE_GOLDEN", "1", 1); }
    ~Blessing() { unsetenv ("KESTRUNE_WRITE_GOLDEN"); }
};
} // namespace

TEST (GoldenImage, passesNoiseWithinTheToleranceAndFailsAMovedEdgeOrAnotherSize)
{
    const auto golden = juce::File::createTempFile (".png");
    {
        Blessing blessing;
        ASSERT_TRUE (matchesGoldenImage (square (10, juce::Colours::white), golden));
    }
    ASSERT_TRUE (golden.existsAsFile());

    EXPECT_TRUE (matchesGoldenImage (square (10, juce::Colour (0xfff0f0f0u)), golden)) << "16 steps off in every pixel of the square";
    EXPECT_FALSE (matchesGoldenImage (square (10, juce::Colour (0xffd0d0d0u)), golden)) << "48 steps off";
    EXPECT_FALSE (matchesGoldenImage (square (11, juce::Colours::white), golden)) << "an edge moved by one pixel";
    EXPECT_FALSE (matchesGoldenImage (blankImage (41, 30), golden));
    EXPECT_FALSE (matchesGoldenImage (square (10, juce::Colours::white), golden.getSiblingFile ("no-such-golden.png")));
    golden.deleteFile();
}

TEST (GoldenImage, reBlessingRewritesTheGoldenFile)
{
    const auto golden = juce::File::createTempFile (".png");
    {
        Blessing blessing;
        ASSERT_TRUE (matchesGoldenImage (square (10, juce::Colours::white), golden));
        ASSERT_TRUE (matchesGoldenImage (square (20, juce::Colours::white), golden));
    }
    EXPECT_TRUE (matchesGoldenImage (square (20, juce::Colours::white), golden));
    EXPECT_FALSE (matchesGoldenImage (square (10, juce::Colours::white), golden));
    golden.deleteFile();
}
