#pragma once

#include <juce_graphics/juce_graphics.h>

// Edition C's visitor: a lantern fish drawn at eight headings into one sprite atlas, with its lamps
// lit, and the sprite sheet description that says where each cell's lamps shine. Cell i shows the
// fish swimming at 45 i degrees from straight at the viewer, turning to the viewer's right first.
namespace kestruneamp::editionart
{
inline constexpr int visitorHeadings = 8;
inline constexpr int visitorColumns = 4, visitorRows = 2;
inline constexpr int visitorCellWidth = 256, visitorCellHeight = 144;
inline constexpr int visitorPixelsPerMetre = 32;

// The atlas: visitorColumns x visitorRows cells, cell i at column i mod columns, row i / columns.
juce::Image visitorAtlas();

// "sprites.txt" for the atlas: the header, then per cell its "cell" line and its "lamp" lines.
juce::String visitorSprites();
} // namespace kestruneamp::editionart
