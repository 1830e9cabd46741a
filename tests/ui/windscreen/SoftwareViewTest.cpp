#include "windscreen/SoftwareView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace kestruneamp::tallowby;

namespace
{
SoftwareInputs sized (int width, int height, int look = 0, float renderScale = 1.0f)
{
    SoftwareInputs inputs;
    inputs.width = width;
    inputs.height = height;
    inputs.look = look;
    inputs.renderScale = renderScale;
    return inputs;
}

// A software view on a clock the test moves, with a fixed world seed.
struct View
{
    double now = 50.0;
    std::unique_ptr<SoftwareView> view = std::make_unique<SoftwareView> ([this] { return now; }, [] { return 1234u; });

    void draw (bool advance, const SoftwareInputs& inputs = sized (400, 200)) { view->draw (advance, inputs); }
};

std::uint64_t hashOf (const std::vector<std::uint8_t>& bytes)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const auto b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

juce::uint32 rgb (int r, int g, int b)
{
    return 0xff000000u | static_cast<juce::uint32> (r << 16 | g << 8 | b);
}
} // namespace

TEST (SoftwareView, sizesItsMapToTheHeightTimesTheRenderScale)
{
    const struct
    {
        int height;
        float renderScale;
        int rows, columns, horizon, rowsAbove, haze;
    } cases[] = {
        { 200, 1.0f, 200, 1070, 100, 99, 40 },
        { 30, 1.0f, 50, 268, 25, 24, 10 },     // never below 50 rows
        { 201, 1.0f, 200, 1070, 100, 99, 40 }, // always even
        { 524, 0.5f, 262, 1400, 131, 130, 52 },
        { 940, 1.0f, 940, 5024, 470, 465, 188 },
    };
    for (const auto& c : cases)
    {
        View v;
        v.draw (false, sized (2 * c.height, c.height, 0, c.renderScale));
        EXPECT_EQ (v.view->rows(), c.rows) << c.height;
        EXPECT_EQ (v.view->columns(), c.columns) << c.height;
        EXPECT_EQ (v.view->horizonRow(), c.horizon) << c.height;
        EXPECT_EQ (v.view->rowsAbove(), c.rowsAbove) << c.height;
        EXPECT_EQ (v.view->hazeRows(), c.haze) << c.height;
        EXPECT_EQ (v.view->image().getWidth(), c.columns);
        EXPECT_EQ (v.view->image().getHeight(), c.rows);
    }
}

TEST (SoftwareView, paletteHoldsWhiteTheLooksHorizonAndAGradientEndingInIt)
{
    const struct
    {
        int look;
        juce::uint32 horizon;
    } cases[] = { { 3, rgb (77, 31, 41) }, { 4, rgb (15, 102, 112) }, { 0, rgb (196, 135, 89) }, { 7, rgb (196, 135, 89) } };
    for (const auto& c : cases)
    {
        View v;
        v.draw (false, sized (100, 50, c.look));
        const auto& palette = v.view->palette();
        EXPECT_EQ (palette[96], rgb (255, 255, 255)) << c.look;
        EXPECT_EQ (palette[97], c.horizon) << c.look;
        EXPECT_EQ (palette[63], c.horizon) << c.look;
        EXPECT_EQ (palette[255], rgb (0, 0, 0)) << c.look;
    }
}

TEST (SoftwareView, theGeneratorIsTheLinearCongruenceModulo53125)
{
    EXPECT_EQ (SoftwareView::next (0), 11213u);
    EXPECT_EQ (SoftwareView::next (53124), 11042u);
    EXPECT_EQ (SoftwareView::next (12345), 50333u);
}

TEST (SoftwareView, subdividesASquareFromItsCornersDrawingOnlyForUnsetPoints)
{
    std::vector<std::uint8_t> map (65536, 255);
    const auto at = [&map] (int x, int y) -> std::uint8_t& { return map[static_cast<std::size_t> (y * 256 + x)]; };
    at (0, 0) = 10;
    at (2, 0) = 20;
    at (2, 2) = 30;
    at (0, 2) = 40;
    std::uint32_t state = 1000;
    SoftwareView::subdivideMap (map.data(), 0, 0, 2, state);
    EXPECT_EQ (at (1, 0), 14);
    EXPECT_EQ (at (2, 1), 26);
    EXPECT_EQ (at (1, 2), 36);
    EXPECT_EQ (at (0, 1), 26);
    EXPECT_EQ (at (1, 1), 25);
    EXPECT_EQ (state, 32415u);

    // A point that is already set keeps its value and draws no number.
    std::fill (map.begin(), map.end(), 255);
    at (0, 0) = 10;
    at (2, 0) = 20;
    at (2, 2) = 30;
    at (0, 2) = 40;
    at (1, 0) = 100;
    state = 1000;
    SoftwareView::subdivideMap (map.data(), 0, 0, 2, state);
    EXPECT_EQ (at (1, 0), 100);
    EXPECT_EQ (at (2, 1), 24);
    EXPECT_EQ (at (1, 1), 26);
    EXPECT_EQ (state, 36162u);

    // Four levels down from the corners of a square of 4, recursing in quarter order.
    std::fill (map.begin(), map.end(), 255);
    at (0, 0) = at (4, 0) = at (4, 4) = at (0, 4) = 100;
    state = 7;
    SoftwareView::subdivideMap (map.data(), 0, 0, 4, state);
    const int expected[5][5] = { { 100, 99, 96, 98, 100 }, { 100, 96, 96, 97, 98 }, { 99, 99, 98, 95, 95 }, { 96, 99, 92, 98, 96 }, { 100, 92, 93, 96, 100 } };
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ (at (x, y), expected[y][x]) << x << ", " << y;
    EXPECT_EQ (state, 46695u);
}

TEST (SoftwareView, seedsTheWorldFromTheTicksSinceMidnight)
{
    EXPECT_EQ (SoftwareView::seedAt (1.0), 18u);
    EXPECT_EQ (SoftwareView::seedAt (1.04), 18u); // the same 18.2 Hz tick
    EXPECT_EQ (SoftwareView::seedAt (86400.0 * 20000 + 1.0), 18u);
    EXPECT_EQ (SoftwareView::seedAt (86399.0), 157u); // masked to 15 bits
}

TEST (SoftwareView, aFixedSeedDrawsThePinnedFrameInEachLooksColours)
{
    // The looks share the world and the palette indices; only the colours differ.
    const struct
    {
        int look;
        std::uint64_t imageHash;
    } cases[] = { { 3, 4985393515648268458ull }, { 4, 15174993921971983653ull }, { 0, 15119530178732291536ull } };
    for (const auto& c : cases)
    {
        View v;
        v.draw (false, sized (400, 200, c.look));
        EXPECT_EQ (hashOf (v.view->frameBytes()), 5184087317406762469ull) << c.look;

        std::vector<std::uint8_t> pixels;
        const juce::Image::BitmapData data (v.view->image(), juce::Image::BitmapData::readOnly);
        for (int y = 0; y < data.height; ++y)
            pixels.insert (pixels.end(), data.getLinePointer (y), data.getLinePointer (y) + data.width * 4);
        EXPECT_EQ (hashOf (pixels), c.imageHash) << c.look;
    }
}

TEST (SoftwareView, movesOnlyWhenAdvancedAndNeverByMoreThanATenthOfASecond)
{
    View v;
    v.draw (false);
    const double x = v.view->posX, y = v.view->posY;
    v.now += 5.0;
    v.draw (false);
    EXPECT_EQ (v.view->posX, x);
    EXPECT_EQ (v.view->posY, y);

    // The first advanced frame after a still one does not jump.
    v.now += 0.05;
    v.draw (true);
    const double speed = 2.0; // gear 1's, already reached
    EXPECT_NEAR (v.view->posY - y, speed * 16.0 * 0.05, 1e-9);

    v.now += 3.0;
    const double before = v.view->posY;
    v.draw (true);
    EXPECT_NEAR (v.view->posY - before, speed * 16.0 * 0.1, 1e-9);
}

TEST (SoftwareView, parkedItSlowsWithATimeConstantOf280MillisecondsAndGearNineMovesLikeFour)
{
    View parked;
    parked.draw (false);
    auto inputs = sized (400, 200);
    inputs.parked = true;
    for (int i = 0; i < 10; ++i)
    {
        parked.now += 0.05;
        parked.draw (true, inputs);
    }
    EXPECT_NEAR (parked.view->speed, 2.0 * std::exp (-0.5 / 0.28), 1e-9);

    View four, nine;
    for (int i = 0; i < 20; ++i)
    {
        four.now += 0.05;
        nine.now += 0.05;
        inputs.parked = false;
        inputs.gear = 4;
        inputs.steer = 1.0f;
        four.draw (true, inputs);
        inputs.gear = 9;
        inputs.steer = 7.0f;
        nine.draw (true, inputs);
    }
    EXPECT_EQ (four.view->speed, nine.view->speed);
    EXPECT_EQ (four.view->posY, nine.view->posY);
    EXPECT_EQ (four.view->posX, nine.view->posX);
    EXPECT_NEAR (nine.view->posX, 1000.0 + 96.0 * 0.05 * 19, 1e-9); // the first frame makes the world
}
