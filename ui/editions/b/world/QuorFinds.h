#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The finds of edition B's art folder as the world's GL build reads them: the hardware kind a find
// stands in for, the pit size its description gives, and its ".mesh" model. Every byte here comes
// from outside the program, so each reader is a pure, checked function; nothing touches GL.
namespace kestruneamp::quor
{
// The hardware kind words in kind order.
inline constexpr std::string_view hardwareKindWords[10] { "mast", "dish", "module", "lander", "station", "rover", "base", "tubebase", "observatory", "plant" };

// The kind of a finds entry ("folder/model"): its folder name, lower-cased, starts with the first
// of the kind words it starts with; -1 when it starts with none.
int findKindOf (std::string_view entry) noexcept;

// The first "pit" or "radius" (case ignored) followed by optional blanks, an optional ':' or '=',
// optional blanks and a run of digits and dots, as the number that run reads as in whole; none when
// there is no such place or its first run is not one number ("1.2.3"). A hand-written scan in
// linear time: a long run of digits cannot exhaust the stack.
std::optional<double> scanPitRadius (std::string_view text) noexcept;

// A find's model: the 40-byte vertices as they are in the file and the triangle list's indices.
struct FindMeshData
{
    std::uint32_t vertexCount = 0;
    std::vector<std::uint8_t> vertices; // 40 bytes a vertex
    std::vector<std::uint32_t> indices;
};

inline constexpr std::size_t findMeshHeader = 16;
inline constexpr std::size_t findMeshVertexBytes = 40;

// Reads a ".mesh" file: the magic "VBMESH1", the vertex count V and the index count I (unsigned,
// little-endian), then 40 · V vertex bytes and I 32-bit indices. None when the magic is wrong, the
// file is shorter than 16 + 40 · V + 4 · I bytes (computed without wrapping), I does not fit a
// signed 32-bit count, or an index is V or more. Bytes past the indices are ignored.
std::optional<FindMeshData> parseFindMesh (std::span<const std::uint8_t> bytes);
} // namespace kestruneamp::quor
