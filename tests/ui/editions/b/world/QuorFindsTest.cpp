#include "editions/b/world/QuorFinds.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace
{
using namespace kestruneamp::quor;

void put32 (std::vector<std::uint8_t>& bytes, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back (static_cast<std::uint8_t> (v >> (8 * i)));
}

// A ".mesh" file's bytes: the header with the given counts, `vertexBytes` bytes of vertices and the
// given indices.
std::vector<std::uint8_t> meshFile (std::uint32_t vertexCount, std::uint32_t indexCount, std::size_t vertexBytes, const std::vector<std::uint32_t>& indices)
{
    std::vector<std::uint8_t> bytes { 'V', 'B', 'M', 'E', 'S', 'H', '1', 0 };
    put32 (bytes, vertexCount);
    put32 (bytes, indexCount);
    for (std::size_t i = 0; i < vertexBytes; ++i)
        bytes.push_back (static_cast<std::uint8_t> (i));
    for (const auto index : indices)
        put32 (bytes, index);
    return bytes;
}

TEST (QuorFinds, aMeshFileLoadsOnlyWhenItsCountsAndIndicesHoldTogether)
{
    const auto whole = meshFile (3, 3, 120, { 0, 1, 2 });
    auto wrongMagic = whole;
    wrongMagic[6] = '2';
    auto longer = whole;
    longer.push_back (9);
    // 40 · V wraps a 32-bit size to 24: the file below would pass a 32-bit test and be read far past
    // its end.
    const auto wrapping = meshFile (107374183u, 0, 24, {});
    const struct
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool loads;
    } cases[] = {
        { "whole", whole, true },
        { "wrong magic", wrongMagic, false },
        { "one byte short", std::vector<std::uint8_t> (whole.begin(), whole.end() - 1), false },
        { "longer", longer, true },
        { "shorter than a header", std::vector<std::uint8_t> (whole.begin(), whole.begin() + 15), false },
        { "vertex bytes past 2^32", wrapping, false },
        { "an index equal to V", meshFile (3, 3, 120, { 0, 1, 3 }), false },
        { "no triangles", meshFile (0, 0, 0, {}), true },
    };
    for (const auto& c : cases)
    {
        const auto mesh = parseFindMesh (c.bytes);
        EXPECT_EQ (mesh.has_value(), c.loads) << c.what;
        if (mesh && c.loads)
        {
            EXPECT_EQ (mesh->vertices.size(), 40u * mesh->vertexCount) << c.what;
            for (const auto index : mesh->indices)
                EXPECT_LT (index, mesh->vertexCount) << c.what;
        }
    }
    const auto mesh = parseFindMesh (whole);
    ASSERT_TRUE (mesh);
    EXPECT_EQ (mesh->indices, (std::vector<std::uint32_t> { 0, 1, 2 }));
    EXPECT_EQ (mesh->vertices[119], 119);
}

TEST (QuorFinds, theKindIsTheFirstKindWordTheFolderNameStartsWith)
{
    const struct
    {
        const char* entry;
        int kind;
    } cases[] = { { "TUBEBASE3d/x", 7 }, { "rover3d/buggy", 5 }, { "Base3d/hab", 6 }, { "plant", 9 }, { "crater3d/rover", -1 }, { "", -1 } };
    for (const auto& c : cases)
        EXPECT_EQ (findKindOf (c.entry), c.kind) << c.entry;
}

TEST (QuorFinds, thePitScanReadsTheFirstPitOrRadiusAsItsPatternDoes)
{
    const struct
    {
        const char* text;
        std::optional<double> radius;
    } cases[] = {
        { "PIT: 14", 14.0 },
        { "radius 75", 75.0 },
        { "pit 1.2.3", std::nullopt },
        { "spit=5", 5.0 },
        { "Radius\t=\n 12.5 m", 12.5 },
        { "pitch: none, radius 9", 9.0 },
        { "pit: x, radius 9", 9.0 },
        { "pit:: 3", std::nullopt },
        { "no number here", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (scanPitRadius (c.text), c.radius) << c.text;

    // A run of digits far longer than any stack the pattern engine's recursion could take.
    EXPECT_EQ (scanPitRadius ("pit " + std::string (200000, '0') + "7"), 7.0);
}

// The scan against the standard library's engine on short texts of the pattern's own letters.
TEST (QuorFinds, thePitScanAgreesWithTheRegularExpressionOnRandomTexts)
{
    const std::regex pattern (R"((?:pit|radius)\s*[:=]?\s*([\d.]+))", std::regex::ECMAScript | std::regex::icase);
    const char* pieces[] = { "pit", "PiT", "radius", "RADIUS", "pi", "radiu", "s", " ", "\t", "\n", ":", "=", "1", "42", "0", ".", "x" };
    std::mt19937 random (73);
    for (int n = 0; n < 20000; ++n)
    {
        std::string text;
        const int length = static_cast<int> (random() % 9);
        for (int i = 0; i < length; ++i)
            text += pieces[random() % std::size (pieces)];
        std::optional<double> expected;
        if (std::smatch match; std::regex_search (text, match, pattern))
        {
            const std::string run = match[1];
            double value = 0.0;
            const auto [end, error] = std::from_chars (run.data(), run.data() + run.size(), value, std::chars_format::fixed);
            if (error == std::errc() && end == run.data() + run.size())
                expected = value;
        }
        ASSERT_EQ (scanPitRadius (text), expected) << '"' << text << '"';
    }
}
} // namespace
