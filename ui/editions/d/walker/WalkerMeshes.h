#pragma once

#include "editions/d/walker/WalkerTables.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The walker scene's meshes as vertex and index arrays, before any GL upload: the ground disc, the
// nine mushroom meshes (three layers by three cap shapes) and the four leg pieces. All indices are
// 16-bit.
namespace kestruneamp::cindral
{
struct MeshData
{
    std::vector<float> vertices;
    std::vector<std::uint16_t> indices;
};

// A range of a shared index array.
struct MeshPiece
{
    int firstIndex = 0;
    int indexCount = 0;
};

// Floats per vertex: mushrooms carry position, normal, uv and part; legs the same without part.
inline constexpr int mushroomVertexFloats = 9;
inline constexpr int legVertexFloats = 8;

// Appends segments + 1 vertices at angles 2 pi i / segments (the last repeats the first for the
// texture seam): position (radius cos, height, radius sin), normal (cos a, b, sin a) of the
// normalised (a, b), uv (u, i / segments) and, when part >= 0, the part. Returns the first
// vertex's index.
int addRing (std::vector<float>& vertices, int floatsPerVertex, int segments, double radius, double height, double normalRadial,
             double normalVertical, double u, double part);
void addTriangle (std::vector<std::uint16_t>& indices, int a, int b, int c);
// Two triangles per segment between two rings of segments + 1 vertices.
void joinRings (std::vector<std::uint16_t>& indices, int ring, int nextRing, int segments);
// A closed surface of revolution of 28 segments around a profile of (radius, height) points, with
// a point-like ring below the first and above the last; appended to `mesh` (leg vertex layout).
MeshPiece latheMesh (MeshData& mesh, std::span<const ProfilePoint> profile);

// The ground disc around the eye: a centre and 68 rings of 96 vertices from 0.5 m to 420 m, two
// floats (x, z offset) a vertex.
MeshData groundDisc();

// The nine mushroom meshes in unit size, slot 3 x layer + shape, in one vertex and index array.
struct MushroomMeshes
{
    MeshData mesh;
    std::array<MeshPiece, 9> slots;
};
MushroomMeshes mushroomMeshes();

// The leg's pieces along a unit length: thigh, shin, knee ball, foot.
struct LegMeshes
{
    MeshData mesh;
    std::array<MeshPiece, 4> pieces;
};
LegMeshes legMeshes();
} // namespace kestruneamp::cindral
