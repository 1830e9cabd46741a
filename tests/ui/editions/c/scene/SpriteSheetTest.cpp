#include "editions/c/scene/SpriteSheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestruneamp::fathomel;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

struct Expected
{
    double cellWidth = 1024.0, cellHeight = 576.0, pixelsPerMetre = 0.0;
    int columns = 4, rows = 4;
    std::vector<std::vector<Lamp>> cells;
};

// NaN equals NaN here: a lamp keeps the numbers it could not read as NaN.
bool same (double a, double b)
{
    return (std::isnan (a) && std::isnan (b)) || a == b;
}

void expectSheet (const SpriteSheet& sheet, const Expected& e, const std::string& text)
{
    EXPECT_EQ (sheet.text, text);
    EXPECT_EQ (sheet.cellWidth, e.cellWidth) << text;
    EXPECT_EQ (sheet.cellHeight, e.cellHeight) << text;
    EXPECT_EQ (sheet.pixelsPerMetre, e.pixelsPerMetre) << text;
    EXPECT_EQ (sheet.columns, e.columns) << text;
    EXPECT_EQ (sheet.rows, e.rows) << text;
    ASSERT_EQ (sheet.cells.size(), e.cells.size()) << text;
    for (std::size_t c = 0; c < e.cells.size(); ++c)
    {
        ASSERT_EQ (sheet.cells[c].size(), e.cells[c].size()) << text << " cell " << c;
        for (std::size_t l = 0; l < e.cells[c].size(); ++l)
        {
            const auto& got = sheet.cells[c][l];
            const auto& want = e.cells[c][l];
            EXPECT_TRUE (same (got.x, want.x) && same (got.y, want.y) && same (got.beamX, want.beamX) && same (got.beamY, want.beamY)
                         && same (got.strength, want.strength))
                << text << " cell " << c << " lamp " << l << ": " << got.x << " " << got.y << " " << got.beamX << " " << got.beamY << " "
                << got.strength;
        }
    }
}
} // namespace

TEST (SpriteSheet, readsTheHeaderCellsAndLampsAndIgnoresEverythingElse)
{
    const Lamp eye { 120, 80, 6, 1, 0.8 };
    const std::string header = "# cells 512 x 288 px, 96 px per metre, atlas 8 x 4\n";
    const struct
    {
        std::string text;
        Expected expected;
    } cases[] = {
        { "", {} },
        { header + "cell whale\nlamp eye 120 80 6 1 0.8\n", { 512, 288, 96, 8, 4, { { eye } } } },
        // Lamps before the first cell are dropped, as are lamps of six tokens; tokens past the
        // seventh are ignored.
        { "lamp early 1 2 3 4 5\ncell a\nlamp short 1 2 3 4\nlamp eye 120 80 6 1 0.8 and more\ncell b\n",
          { 1024, 576, 0, 4, 4, { { eye }, {} } } },
        // A word where a number belongs is NaN; a number stops at what cannot continue it.
        { "cell\nlamp x 1 2 3 4 bright\nlamp y +1.5e1 -2 .5 4x 7\n", { 1024, 576, 0, 4, 4, { { { 1, 2, 3, 4, notANumber }, { 15, -2, 0.5, 4, 7 } } } } },
        // "cells " without "px per metre" is no header; a header without "atlas " keeps 4 x 4.
        { "# cells 512 x 288 px, 96 per m, atlas 8 x 4\n", {} },
        { "# cells 640 x 360 px, 50 px per metre\n", { 640, 360, 50, 4, 4, {} } },
        // Windows line ends split into the same tokens.
        { "# cells 512 x 288 px, 96 px per metre, atlas 8 x 4\r\ncell whale\r\nlamp eye 120 80 6 1 0.8\r\n", { 512, 288, 96, 8, 4, { { eye } } } },
        // The "cells" and "atlas" parts are read apart: a part that does not match changes nothing.
        { "# cells 512 x 288 px, px per metre, atlas 8 x 4\n", { 1024, 576, 0, 8, 4, {} } },
        { "# cells 512 by 288 px, 96 px per metre, atlas 2 x three\n", {} },
        { "#cells 512x288px,96px per metre,atlas 6x2", { 512, 288, 96, 6, 2, {} } },
        // Values that would break the drawing leave the defaults.
        { "# cells 512 x 288 px, 96 px per metre, atlas 0 x 4\n", { 512, 288, 96, 4, 4, {} } },
        { "# cells 512 x 288 px, 96 px per metre, atlas -3 x 2\n", { 512, 288, 96, 4, 4, {} } },
        { "# cells 512 x 288 px, 96 px per metre, atlas 99999999999 x 2\n", { 512, 288, 96, 4, 4, {} } },
        { "# cells 0 x 288 px, 96 px per metre, atlas 8 x 4\n", { 1024, 576, 0, 8, 4, {} } },
        { "# cells 512 x 288 px, inf px per metre, atlas 8 x 4\n", { 1024, 576, 0, 8, 4, {} } },
        { "# cells 512 x 288 px, 1e999 px per metre, atlas 8 x 4\n", { 1024, 576, 0, 8, 4, {} } },
        { "# cells 512 x 288 px, -2 px per metre\n", { 512, 288, -2, 4, 4, {} } },
        // Numbers beyond a double's range read as the C library reads them.
        { "cell\nlamp big 1e999 -1e999 1e-999 -1e-999 0." + std::string (400, '0') + "1\n",
          { 1024, 576, 0, 4, 4, { { { std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 0, -0.0, 0 } } } } },
    };
    for (const auto& c : cases)
        expectSheet (parseSpriteSheet (c.text), c.expected, c.text);
}
