#include "editions/c/scene/FathomelWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace kestruneamp::fathomel;

TEST (FathomelMeshes, rocksAreLumpySpheresOfEightyFlatTrianglesOnePerSeed)
{
    const auto rock = FathomelWorld::rockMesh (77);
    ASSERT_EQ (rock.size(), 240u * 6u);
    for (std::size_t v = 0; v < 240; ++v)
    {
        const float* p = &rock[v * 6];
        const double radius = std::hypot (p[0], p[1], p[2]);
        EXPECT_GE (radius, 0.78 - 1e-6) << v;
        EXPECT_LE (radius, 1.22 + 1e-6) << v;
        EXPECT_NEAR (std::hypot (p[3], p[4], p[5]), 1.0, 1e-6) << v;
    }
    // Each triangle's corners share its outward normal.
    for (std::size_t t = 0; t < 80; ++t)
    {
        const float* a = &rock[t * 18];
        EXPECT_EQ (a[3], a[9]);
        EXPECT_EQ (a[5], a[17]);
        EXPECT_GT (a[0] * a[3] + a[1] * a[4] + a[2] * a[5], 0.0f) << t;
    }
    EXPECT_EQ (FathomelWorld::rockMesh (77), rock);
    const auto other = FathomelWorld::rockMesh (78);
    EXPECT_EQ (other.size(), rock.size());
    EXPECT_NE (other, rock);
}

TEST (FathomelMeshes, floraMeshesHaveTheirShapesIndicesAndGlowingPartsOnlyAtTheTips)
{
    const auto flora = FathomelWorld::floraMeshes();
    EXPECT_EQ (flora[0].vertices.size(), 81u * FloraMesh::stride);
    EXPECT_EQ (flora[0].indices.size(), 384u);
    // Fans, bushes, anemones, kelp, polyps: how many vertices carry each flag.
    const std::map<int, int> flags[floraKinds] = {
        { { 1, 81 } },
        { { 0, 8 }, { 1, 7 * 6 + 14 * 3 }, { 11, 7 * 3 + 14 * 3 } }, // trunk; branches and twigs; their tips
        { { 0, 9 }, { 2, 14 * 8 }, { 12, 14 * 4 } },                 // the disc; tentacle rows, the last two glowing
        { { 1, 18 } },
        { { 10, 7 } },
    };
    for (std::size_t kind = 0; kind < flora.size(); ++kind)
    {
        const auto& mesh = flora[kind];
        const auto vertices = mesh.vertices.size() / FloraMesh::stride;
        ASSERT_EQ (mesh.vertices.size() % FloraMesh::stride, 0u);
        ASSERT_LE (vertices, 65536u);
        EXPECT_EQ (mesh.indices.size() % 3, 0u);
        for (const auto index : mesh.indices)
            ASSERT_LT (index, vertices) << "kind " << kind;
        std::map<int, int> counted;
        for (std::size_t v = 0; v < vertices; ++v)
            ++counted[static_cast<int> (mesh.vertices[v * FloraMesh::stride + 11])];
        EXPECT_EQ (counted, flags[kind]) << "kind " << kind;
    }
    // Kelp's ribbon faces along z and is 8.5 cm wide at its foot.
    EXPECT_FLOAT_EQ (flora[3].vertices[5], -1.0f);
    EXPECT_FLOAT_EQ (flora[3].vertices[FloraMesh::stride] - flora[3].vertices[0], 0.085f);
}

TEST (FathomelMeshes, floraBoundsReachTheOutermostVertices)
{
    const auto& bounds = FathomelWorld::floraBounds();
    EXPECT_NEAR (bounds[4][0], 0.09, 1e-7);
    EXPECT_EQ (bounds[4][1], 0.0);
    EXPECT_NEAR (bounds[4][2], 0.12, 1e-7);
    EXPECT_NEAR (bounds[0][0], std::hypot (0.5, 0.06), 1e-6); // a fan's top corner, cupped 6 cm
    EXPECT_NEAR (bounds[0][2], 1.0, 1e-7);
    EXPECT_NEAR (bounds[3][2], 1.0, 1e-7);
    for (const auto& b : bounds)
        for (const double v : b)
            EXPECT_GE (v, 0.0);
    EXPECT_EQ (&FathomelWorld::floraBounds(), &bounds); // made once
}
