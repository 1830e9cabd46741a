// What the sea floor's GL build computes without GL: the dashboard's panel mask, its cover
// rectangles and covered bottom band, and the fixed meshes (floor lattice and its indices, the worm
// tube, the bell grid and the tendril ribbons).
#include "editions/c/scene/FathomelGl.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::fathomel
{
namespace
{
constexpr int latticeSide = 161; // points a row of the floor lattice
constexpr int covered = 1, bare = 2;

// Two triangles for each quad of a grid of `columns` x `rows` quads over rows of `stride` points:
// (v, v + 1, v + stride + 1) and (v, v + stride + 1, v + stride), v the quad's first point, with
// `step` points between neighbouring quads.
template <typename Index>
std::vector<Index> gridIndices (int columns, int rows, int stride, int step)
{
    std::vector<Index> indices;
    indices.reserve (static_cast<std::size_t> (columns * rows * 6));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            const int v = step * (r * stride + c);
            const int right = v + step, below = v + step * stride, diagonal = below + step;
            for (const int i : { v, right, diagonal, v, diagonal, below })
                indices.push_back (static_cast<Index> (i));
        }
    return indices;
}

// The quads of a ring strip: quad (k, i) is (ring k point i, point i + 1, ring k + 1 point i) and
// (ring k point i + 1, ring k + 1 point i + 1, ring k + 1 point i), rings of `perRing` points.
std::vector<std::uint16_t> stripIndices (int quadsAround, int rings, int perRing)
{
    std::vector<std::uint16_t> indices;
    indices.reserve (static_cast<std::size_t> (quadsAround * (rings - 1) * 6));
    for (int k = 0; k + 1 < rings; ++k)
        for (int i = 0; i < quadsAround; ++i)
        {
            const int a = k * perRing + i, b = a + 1, c = a + perRing, d = c + 1;
            for (const int v : { a, b, c, b, d, c })
                indices.push_back (static_cast<std::uint16_t> (v));
        }
    return indices;
}
} // namespace

FathomelWorld::PanelMask FathomelGl::panelMaskOf (const Picture& dashboard)
{
    FathomelWorld::PanelMask mask;
    const int w = dashboard.width, h = dashboard.height;
    if (w <= 0 || h <= 0 || dashboard.rgba.size() != static_cast<std::size_t> (w) * static_cast<std::size_t> (h) * 4)
        return mask;
    const int columns = (w + 7) / 8, rows = (h + 7) / 8;
    std::vector<std::uint8_t> lowest (static_cast<std::size_t> (columns * rows), 255), highest (lowest.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto alpha = dashboard.rgba[(static_cast<std::size_t> (y) * static_cast<std::size_t> (w) + static_cast<std::size_t> (x)) * 4 + 3];
            const auto block = static_cast<std::size_t> ((y / 8) * columns + x / 8);
            lowest[block] = std::min (lowest[block], alpha);
            highest[block] = std::max (highest[block], alpha);
        }
    // Whether every block within `reach` blocks (inside the grid) satisfies the test.
    const auto allAround = [&] (int c, int r, int reach, auto&& test) {
        for (int rr = std::max (0, r - reach); rr <= std::min (rows - 1, r + reach); ++rr)
            for (int cc = std::max (0, c - reach); cc <= std::min (columns - 1, c + reach); ++cc)
                if (! test (static_cast<std::size_t> (rr * columns + cc)))
                    return false;
        return true;
    };
    mask.columns = columns;
    mask.rows = rows;
    mask.pictureWidth = w;
    mask.pictureHeight = h;
    mask.classes.resize (static_cast<std::size_t> (columns * rows));
    const int coveredBlocks = mask.coveredReach / mask.blockSize, bareBlocks = mask.bareReach / mask.blockSize;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            int kind = 0;
            if (allAround (c, r, coveredBlocks, [&] (std::size_t b) { return lowest[b] == 255; }))
                kind = covered;
            else if (allAround (c, r, bareBlocks, [&] (std::size_t b) { return highest[b] <= 1; }))
                kind = bare;
            mask.classes[static_cast<std::size_t> (r * columns + c)] = static_cast<std::uint8_t> (kind);
        }
    return mask;
}

std::vector<float> FathomelGl::coverRectangles (const FathomelWorld::PanelMask& mask)
{
    std::vector<float> vertices;
    const double w = mask.pictureWidth, h = mask.pictureHeight;
    const auto ndcX = [w] (int px) { return static_cast<float> (2.0 * std::min (static_cast<double> (px), w) / w - 1.0); };
    const auto ndcY = [h] (int px) { return static_cast<float> (1.0 - 2.0 * std::min (static_cast<double> (px), h) / h); };
    for (int r = 0; r < mask.rows; ++r)
    {
        int c = 0;
        while (c < mask.columns)
        {
            if (mask.classes[static_cast<std::size_t> (r * mask.columns + c)] != covered)
            {
                ++c;
                continue;
            }
            const int a = c;
            while (c < mask.columns && mask.classes[static_cast<std::size_t> (r * mask.columns + c)] == covered)
                ++c;
            const float left = ndcX (8 * a), right = ndcX (8 * c), top = ndcY (8 * r), bottom = ndcY (8 * r + 8);
            for (const float v : { left, top, right, top, right, bottom, left, top, right, bottom, left, bottom })
                vertices.push_back (v);
        }
    }
    return vertices;
}

double FathomelGl::bottomBandOf (const FathomelWorld::PanelMask& mask)
{
    const auto rowCovered = [&mask] (int r) {
        for (int c = 0; c < mask.columns; ++c)
            if (mask.classes[static_cast<std::size_t> (r * mask.columns + c)] != covered)
                return false;
        return true;
    };
    if (mask.rows == 0 || mask.columns == 0 || ! rowCovered (mask.rows - 1))
        return -1.0;
    int k = mask.rows - 1;
    while (k > 0 && rowCovered (k - 1))
        --k;
    return 1.0 - 2.0 * std::min (static_cast<double> (8 * k), static_cast<double> (mask.pictureHeight)) / mask.pictureHeight;
}

std::vector<float> FathomelGl::floorLattice()
{
    std::vector<float> points;
    points.reserve (latticeSide * latticeSide * 2);
    for (int row = 0; row < latticeSide; ++row)
        for (int column = 0; column < latticeSide; ++column)
        {
            points.push_back (static_cast<float> (column));
            points.push_back (static_cast<float> (row));
        }
    return points;
}

std::vector<std::uint32_t> FathomelGl::fineFloorIndices()
{
    return gridIndices<std::uint32_t> (160, 160, latticeSide, 1);
}

std::vector<std::uint32_t> FathomelGl::coarseFloorIndices()
{
    return gridIndices<std::uint32_t> (80, 80, latticeSide, 2);
}

std::vector<float> FathomelGl::wormVertices()
{
    std::vector<float> vertices;
    for (int k = 0; k < 10; ++k)
        for (int i = 0; i < 7; ++i)
        {
            const double angle = 6.283185307179586 * i / 6.0;
            for (const double v : { std::cos (angle), k / 9.0, std::sin (angle) })
                vertices.push_back (static_cast<float> (v));
        }
    return vertices;
}

std::vector<std::uint16_t> FathomelGl::wormIndices()
{
    return stripIndices (6, 10, 7);
}

std::vector<float> FathomelGl::bellVertices()
{
    std::vector<float> vertices;
    for (int i = 0; i <= 12; ++i)
        for (int j = 0; j <= 28; ++j)
        {
            vertices.push_back (static_cast<float> (j / 28.0));
            vertices.push_back (static_cast<float> (i / 12.0));
        }
    return vertices;
}

std::vector<std::uint16_t> FathomelGl::bellIndices()
{
    return stripIndices (28, 13, 29);
}

std::vector<float> FathomelGl::tendrilVertices()
{
    std::vector<float> vertices;
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i <= 14; ++i)
            for (const int side : { 0, 1 })
                for (const double v : { i / 14.0, static_cast<double> (side), static_cast<double> (j) })
                    vertices.push_back (static_cast<float> (v));
    return vertices;
}

std::vector<std::uint16_t> FathomelGl::tendrilIndices()
{
    // Each ribbon: 15 pairs (t, side 0), (t, side 1); quads between consecutive pairs.
    std::vector<std::uint16_t> indices;
    indices.reserve (840);
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 14; ++i)
        {
            const int a = j * 30 + 2 * i, b = a + 1, c = a + 2, d = a + 3;
            for (const int v : { a, b, c, b, d, c })
                indices.push_back (static_cast<std::uint16_t> (v));
        }
    return indices;
}
} // namespace kestruneamp::fathomel
