#include "kit/MiniClose.h"

#include "ComponentImage.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

TEST (MiniClose, theCrossIsDrawnAtSixtyPercentAtRestAndFullWhenHighlighted)
{
    MiniClose button;
    button.setSize (20, 20);
    button.colour = juce::Colour (0xffe06a6au);
    const auto strongestAlpha = [&] (bool highlighted) {
        auto image = kestrune::testing::blankImage (20, 20);
        juce::Graphics g (image);
        button.paintButton (g, highlighted, false);
        auto alpha = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                alpha = std::max (alpha, static_cast<int> (image.getPixelAt (x, y).getAlpha()));
        return alpha;
    };
    EXPECT_EQ (strongestAlpha (false), 153);
    EXPECT_EQ (strongestAlpha (true), 255);
    EXPECT_EQ (button.getName(), "close");
}
