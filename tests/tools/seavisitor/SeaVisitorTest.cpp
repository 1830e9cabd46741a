#include "SeaVisitor.h"

#include "editions/c/scene/SpriteSheet.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kestruneamp;

// The scene reads the text with its own parser and cuts the atlas by it: the grid must cover the
// picture exactly, every cell must be drawn, and every lamp must sit on a lit pixel of its cell.
TEST (SeaVisitor, theSpriteSheetDescribesTheAtlasAndEveryLampSitsOnALitPixelOfItsCell)
{
    const auto atlas = editionart::visitorAtlas();
    const auto text = editionart::visitorSprites();
    const auto sheet = fathomel::parseSpriteSheet (text.toStdString());

    ASSERT_GT (sheet.pixelsPerMetre, 0.0);
    EXPECT_EQ (sheet.columns * sheet.cellWidth, atlas.getWidth());
    EXPECT_EQ (sheet.rows * sheet.cellHeight, atlas.getHeight());
    ASSERT_EQ (sheet.cells.size(), static_cast<std::size_t> (sheet.columns * sheet.rows)) << text;

    const juce::Image::BitmapData pixels (atlas, juce::Image::BitmapData::readOnly);
    for (std::size_t i = 0; i < sheet.cells.size(); ++i)
    {
        const int left = static_cast<int> (i) % sheet.columns * static_cast<int> (sheet.cellWidth);
        const int top = static_cast<int> (i) / sheet.columns * static_cast<int> (sheet.cellHeight);
        // Cell i shows the fish at 360 i / N degrees; from 0 to 180 it swims to the picture's right.
        const double across = std::sin (2.0 * 3.141592653589793 * static_cast<double> (i) / static_cast<double> (sheet.cells.size()));
        ASSERT_FALSE (sheet.cells[i].empty()) << "cell " << i;
        EXPECT_EQ (sheet.cells[i].front().x > sheet.cellWidth / 2 + 1, across > 0.01) << "cell " << i << "'s lure";
        EXPECT_EQ (sheet.cells[i].front().x < sheet.cellWidth / 2 - 1, across < -0.01) << "cell " << i << "'s lure";

        int drawn = 0;
        for (int y = 0; y < sheet.cellHeight; ++y)
            for (int x = 0; x < sheet.cellWidth; ++x)
                drawn += pixels.getPixelColour (left + x, top + y).getAlpha() == 255 ? 1 : 0;
        EXPECT_GT (drawn, 2000) << "cell " << i;

        for (const auto& lamp : sheet.cells[i])
        {
            for (const double v : { lamp.x, lamp.y, lamp.beamX, lamp.beamY, lamp.strength })
                EXPECT_TRUE (std::isfinite (v)) << "cell " << i;
            EXPECT_GT (lamp.strength, 0.0);
            EXPECT_LE (lamp.strength, 1.0);
            ASSERT_TRUE (lamp.x >= 0 && lamp.x < sheet.cellWidth && lamp.y >= 0 && lamp.y < sheet.cellHeight) << "cell " << i;
            const auto lit = pixels.getPixelColour (left + static_cast<int> (lamp.x), top + static_cast<int> (lamp.y));
            EXPECT_EQ (lit.getAlpha(), 255) << "cell " << i << " lamp at " << lamp.x << ", " << lamp.y;
            EXPECT_GE (std::min ({ lit.getRed(), lit.getGreen(), lit.getBlue() }), 200) << "cell " << i << " lamp at " << lamp.x << ", " << lamp.y;
        }
    }
}
