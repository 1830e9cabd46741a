#include "editions/c/scene/FathomelDrive.h"

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <cstdlib>
#include <numeric>

using namespace kestruneamp::fathomel;
using kestruneamp::tallowby::Picture;

namespace
{
// A picture of one alpha everywhere (colour grey).
Picture solid (int width, int height, std::uint8_t alpha)
{
    Picture picture { width, height, std::vector<std::uint8_t> (static_cast<std::size_t> (width * height) * 4, 128) };
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4)
        picture.rgba[i] = alpha;
    return picture;
}

void setAlpha (Picture& picture, int x, int y, std::uint8_t alpha)
{
    picture.rgba[static_cast<std::size_t> (y * picture.width + x) * 4 + 3] = alpha;
}
} // namespace

TEST (FathomelDrive, theHitMaskKeepsEveryFourthPixelAndLetsClicksThroughWhereTheDashboardIsLessThanHalfOpaque)
{
    auto dashboard = solid (1672, 941, 255);
    setAlpha (dashboard, 0, 0, 127);      // the first cell
    setAlpha (dashboard, 1668, 940, 128); // the last cell: 4 * 417, 4 * 235
    setAlpha (dashboard, 1, 0, 0);        // not a sampled pixel
    FathomelDrive drive;
    drive.setHitMask (dashboard);
    EXPECT_EQ (drive.hitMaskWidth(), 418);
    EXPECT_EQ (drive.hitMaskHeight(), 236);
    EXPECT_TRUE (drive.hitTest (-0.5f, 0.0f));
    EXPECT_TRUE (drive.hitTest (0.001f, 0.001f));
    EXPECT_FALSE (drive.hitTest (1.0f, 1.0f));
    EXPECT_FALSE (drive.hitTest (0.5f, 0.5f));
    setAlpha (dashboard, 1668, 940, 127);
    drive.setHitMask (dashboard);
    EXPECT_TRUE (drive.hitTest (1.0f, 1.0f));

    // No dashboard, or one whose bytes do not match its size: every point hits.
    for (auto picture : { Picture {}, Picture { 4, 4, std::vector<std::uint8_t> (60, 255) } })
    {
        drive.setHitMask (picture);
        EXPECT_EQ (drive.hitMaskWidth(), 0);
        EXPECT_TRUE (drive.hitTest (0.5f, 0.5f));
    }
}

TEST (FathomelDrive, makesTheSceneFromTheArtFolderAndClampsItsInputs)
{
    const auto folder = juce::File::createTempFile ("art");
    ASSERT_TRUE (folder.createDirectory());
    auto dashboard = solid (9, 5, 255);
    std::uint8_t* bytes = nullptr;
    const auto size = WebPEncodeLosslessRGBA (dashboard.rgba.data(), 9, 5, 9 * 4, &bytes);
    folder.getChildFile ("dashboard.webp").replaceWithData (bytes, size);
    WebPFree (bytes);
    folder.getChildFile ("sprites.txt").replaceWithText ("# cells 64 x 32 px, 16 px per metre\n# atlas 2 x 1\ncell a\nlamp x 1 2 3 4 5\ncell b\n");
    ::setenv ("FATHOMEL_ART_DIR", folder.getFullPathName().toRawUTF8(), 1);
    auto made = newFathomelDrive();
    ::unsetenv ("FATHOMEL_ART_DIR");
    folder.deleteRecursively();

    auto& drive = dynamic_cast<FathomelDrive&> (*made);
    EXPECT_STREQ (drive.name(), "Fathomel");
    EXPECT_EQ (drive.gearCount(), 3);
    EXPECT_EQ (drive.softwareLook(), 4);
    EXPECT_EQ (drive.sceneFactor(), 0.45);
    EXPECT_EQ (drive.hitMaskWidth(), 3);
    EXPECT_EQ (drive.hitMaskHeight(), 2);
    EXPECT_FALSE (drive.hitTest (0.5f, 0.5f));
    auto& gl = drive.renderer();
    EXPECT_TRUE (static_cast<bool> (gl.dashboardSource));
    EXPECT_FALSE (static_cast<bool> (gl.seaSource));
    EXPECT_FALSE (static_cast<bool> (gl.atlasSource));
    EXPECT_EQ (gl.sprites.cells.size(), 2u);
    EXPECT_EQ (gl.sprites.pixelsPerMetre, 16.0);
    EXPECT_EQ (gl.halfAngleTangent, 18.0 / 13.0);
    EXPECT_EQ (gl.shear, -0.2339);
    EXPECT_FALSE (drive.ready());
    EXPECT_EQ (drive.width(), 0);
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    EXPECT_FALSE (drive.readPixels (pixels, w, h));

    for (const auto& [asked, kept] : { std::pair { 0, 1 }, std::pair { -3, 1 }, std::pair { 4, 4 }, std::pair { 40, 16 } })
    {
        drive.setPasses (asked);
        EXPECT_EQ (gl.passes, kept) << asked;
    }
}

TEST (FathomelGlData, thePanelMaskClassesBlocksByTheirNeighbourhoods)
{
    // Opaque everywhere: every block covered (the neighbourhood is clamped to the grid), one cover
    // rectangle per block row across the whole width, the band at the top of the view.
    const auto opaque = FathomelGl::panelMaskOf (solid (80, 41, 255));
    EXPECT_EQ (opaque.columns, 10);
    EXPECT_EQ (opaque.rows, 6);
    EXPECT_EQ (std::count (opaque.classes.begin(), opaque.classes.end(), 1), 60);
    const auto cover = FathomelGl::coverRectangles (opaque);
    ASSERT_EQ (cover.size(), 6u * 12u);
    for (int r = 0; r < 6; ++r)
    {
        const float* v = &cover[static_cast<std::size_t> (r) * 12];
        EXPECT_EQ (v[0], -1.0f);
        EXPECT_EQ (v[2], 1.0f);
        EXPECT_FLOAT_EQ (v[1], static_cast<float> (1.0 - 2.0 * std::min (8 * r, 41) / 41.0));
        EXPECT_FLOAT_EQ (v[5], static_cast<float> (1.0 - 2.0 * std::min (8 * r + 8, 41) / 41.0));
    }
    EXPECT_EQ (FathomelGl::bottomBandOf (opaque), 1.0);

    // A fully transparent window of blocks 4..11 (columns) by 3..8 (rows) in a 16 x 12 grid.
    auto window = solid (128, 96, 255);
    for (int y = 24; y < 72; ++y)
        for (int x = 32; x < 96; ++x)
            setAlpha (window, x, y, 0);
    const auto mask = FathomelGl::panelMaskOf (window);
    ASSERT_EQ (mask.columns, 16);
    ASSERT_EQ (mask.rows, 12);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 16; ++c)
        {
            const bool bare = c >= 5 && c <= 10 && r >= 4 && r <= 7;
            // Covered: no window block within 3 blocks in rows and columns.
            const bool covered = (c < 4 - 3 || c > 11 + 3 || r < 3 - 3 || r > 8 + 3);
            const int expected = covered ? 1 : bare ? 2
                                                    : 0;
            EXPECT_EQ (mask.classes[static_cast<std::size_t> (r * 16 + c)], expected) << c << ", " << r;
        }
    EXPECT_EQ (FathomelGl::bottomBandOf (mask), -1.0); // the last row is not all covered

    const auto tiny = FathomelGl::panelMaskOf (solid (1, 1, 0));
    EXPECT_EQ (tiny.columns, 1);
    EXPECT_EQ (tiny.rows, 1);
    EXPECT_EQ (tiny.classes, std::vector<std::uint8_t> { 2 });
    const auto empty = FathomelGl::panelMaskOf (Picture { 2, 2, std::vector<std::uint8_t> (15, 0) });
    EXPECT_EQ (empty.columns, 0);
    EXPECT_TRUE (empty.classes.empty());
    EXPECT_TRUE (FathomelGl::coverRectangles (empty).empty());
    EXPECT_EQ (FathomelGl::bottomBandOf (empty), -1.0);
}

TEST (FathomelGlData, theMeshesHaveTheirIndexCountsAndStayInsideTheirVertices)
{
    const auto fine = FathomelGl::fineFloorIndices(), coarse = FathomelGl::coarseFloorIndices();
    EXPECT_EQ (fine.size(), 153600u);
    EXPECT_EQ (coarse.size(), 38400u);
    EXPECT_EQ (FathomelGl::floorLattice().size(), 161u * 161u * 2u);
    for (const auto* indices : { &fine, &coarse })
        for (const auto i : *indices)
            ASSERT_TRUE (i / 161 <= 160 && i % 161 <= 160) << i;
    EXPECT_EQ (*std::max_element (coarse.begin(), coarse.end()), 161u * 161u - 1u);
    // Each fine row of cells takes 960 indices, each coarse row 480, in row order.
    EXPECT_EQ (fine[960], 161u);
    EXPECT_EQ (coarse[480], 2u * 161u);

    struct Mesh
    {
        std::size_t vertexCount, indexCount;
        std::vector<std::uint16_t> indices;
    };
    for (const auto& mesh : { Mesh { FathomelGl::wormVertices().size() / 3, 324, FathomelGl::wormIndices() },
                              Mesh { FathomelGl::bellVertices().size() / 2, 2016, FathomelGl::bellIndices() },
                              Mesh { FathomelGl::tendrilVertices().size() / 3, 840, FathomelGl::tendrilIndices() } })
    {
        EXPECT_EQ (mesh.indices.size(), mesh.indexCount);
        EXPECT_EQ (*std::max_element (mesh.indices.begin(), mesh.indices.end()) + 1u, mesh.vertexCount) << mesh.indexCount;
    }
    EXPECT_EQ (FathomelGl::wormVertices().size(), 70u * 3u);
    EXPECT_EQ (FathomelGl::bellVertices().size(), 377u * 2u);
    EXPECT_EQ (FathomelGl::tendrilVertices().size(), 300u * 3u);

    const int windows = std::accumulate (placedKinds.begin(), placedKinds.end(), 0, [] (int sum, const PlacedKind& k) { return sum + k.window * k.window; });
    EXPECT_EQ (windows, 15716);
    EXPECT_EQ (cellCapacity, 15716);
}

TEST (FathomelGlData, theFloorBoundsBracketTheFloorEverywhereWithTheirMargin)
{
    FathomelWorld world;
    world.generate();
    FathomelGl gl { world };
    gl.measureFloor();
    double lowest = 1e9, highest = -1e9;
    // Every texel of the coarsest layer (420 m), with the finer layers' texels moving under it.
    for (int r = 0; r < mapSide; ++r)
        for (int c = 0; c < mapSide; ++c)
        {
            const double h = world.heightAt ((c + 0.5) * 420.0 / mapSide + 0.37 * r, (r + 0.5) * 420.0 / mapSide + 0.11 * c);
            lowest = std::min (lowest, h);
            highest = std::max (highest, h);
        }
    EXPECT_LE (gl.floorMinimum, lowest - 0.01);
    EXPECT_GE (gl.floorMaximum, highest + 0.01);
    EXPECT_LT (gl.floorMaximum - gl.floorMinimum, 20.0);
}
