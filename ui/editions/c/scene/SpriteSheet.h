#pragma once

#include <string>
#include <string_view>
#include <vector>

// The description of the visitor's sprite atlas ("sprites.txt" beside "atlas.webp"): the size of
// one cell, its scale, the atlas grid and each cell's lamps. The text comes from the edition's art
// folder, so it is outside input: values that would break the drawing (a grid of 0 columns, a cell
// of no size, an unending scale) leave the defaults.
namespace kestruneamp::fathomel
{
// The five numbers of a "lamp" line: x and y in the cell's pixels (y down), a beam direction in
// the picture's axes, and a strength. A number that does not read is NaN and kept as such; the
// visitor's glow skips such a lamp.
struct Lamp
{
    double x = 0.0, y = 0.0;
    double beamX = 0.0, beamY = 0.0;
    double strength = 0.0;
};

struct SpriteSheet
{
    std::string text;                              // exactly as read
    double cellWidth = 1024.0, cellHeight = 576.0; // atlas pixels
    double pixelsPerMetre = 0.0;
    int columns = 4, rows = 4;
    std::vector<std::vector<Lamp>> cells; // one entry per "cell" line
};

// Reads the description line by line. A header ("#" ... "px per metre", longer than 11 characters)
// gives "cells <w> x <h> px, <m> px per metre" and "atlas <columns> x <rows>"; a line whose first
// word is "cell" starts a cell; "lamp <name> <five numbers>" adds a lamp to the last cell. Anything
// else is ignored.
SpriteSheet parseSpriteSheet (std::string_view text);
} // namespace kestruneamp::fathomel
