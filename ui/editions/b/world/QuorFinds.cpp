#include "editions/b/world/QuorFinds.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace kestruneamp::quor
{
namespace
{
char lowered (char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c;
}

bool blank (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool numberChar (char c) noexcept
{
    return (c >= '0' && c <= '9') || c == '.';
}

// Whether text starts at `at` with the lower-case word, case ignored.
bool wordAt (std::string_view text, std::size_t at, std::string_view word) noexcept
{
    if (text.size() - at < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lowered (text[at + i]) != word[i])
            return false;
    return true;
}

std::uint32_t littleEndian32 (const std::uint8_t* p) noexcept
{
    return static_cast<std::uint32_t> (p[0]) | (static_cast<std::uint32_t> (p[1]) << 8) | (static_cast<std::uint32_t> (p[2]) << 16)
           | (static_cast<std::uint32_t> (p[3]) << 24);
}
} // namespace

int findKindOf (std::string_view entry) noexcept
{
    const auto folder = entry.substr (0, entry.find ('/'));
    for (int kind = 0; kind < 10; ++kind)
        if (wordAt (folder, 0, hardwareKindWords[kind]))
            return kind;
    return -1;
}

std::optional<double> scanPitRadius (std::string_view text) noexcept
{
    for (std::size_t start = 0; start < text.size(); ++start)
    {
        std::size_t at = start;
        if (wordAt (text, at, "pit"))
            at += 3;
        else if (wordAt (text, at, "radius"))
            at += 6;
        else
            continue;
        while (at < text.size() && blank (text[at]))
            ++at;
        if (at < text.size() && (text[at] == ':' || text[at] == '='))
            ++at;
        while (at < text.size() && blank (text[at]))
            ++at;
        const std::size_t first = at;
        while (at < text.size() && numberChar (text[at]))
            ++at;
        if (at == first)
            continue;
        // The first place that fits decides, whether or not its run reads as a number.
        double value = 0.0;
        const auto* begin = text.data() + first;
        const auto* end = text.data() + at;
        const auto [stop, error] = std::from_chars (begin, end, value, std::chars_format::fixed);
        if (error != std::errc() || stop != end)
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

std::optional<FindMeshData> parseFindMesh (std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < findMeshHeader || std::memcmp (bytes.data(), "VBMESH1", 7) != 0)
        return std::nullopt;
    const std::uint32_t vertexCount = littleEndian32 (bytes.data() + 8);
    const std::uint32_t indexCount = littleEndian32 (bytes.data() + 12);
    const std::uint64_t needed = findMeshHeader + findMeshVertexBytes * std::uint64_t { vertexCount } + 4 * std::uint64_t { indexCount };
    if (bytes.size() < needed || indexCount > static_cast<std::uint32_t> (std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    FindMeshData mesh;
    mesh.vertexCount = vertexCount;
    const auto* vertices = bytes.data() + findMeshHeader;
    const std::size_t vertexBytes = findMeshVertexBytes * vertexCount;
    const auto* indices = vertices + vertexBytes;
    mesh.indices.resize (indexCount);
    for (std::uint32_t i = 0; i < indexCount; ++i)
    {
        const std::uint32_t index = littleEndian32 (indices + 4 * std::size_t { i });
        if (index >= vertexCount)
            return std::nullopt;
        mesh.indices[i] = index;
    }
    mesh.vertices.assign (vertices, vertices + vertexBytes);
    return mesh;
}
} // namespace kestruneamp::quor
