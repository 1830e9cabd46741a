#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

// Edition B's finds: small models the world stands among its roadside hardware, in the mesh file
// layout the world reads: "VBMESH1", one unread byte, the vertex and index counts (32-bit, little
// endian), 40-byte vertices (position and normal, z up; texture u, v; red, green, blue; kind;
// texture; three unread bytes) and 32-bit indices. Units are metres.
namespace kestruneamp::editionart
{
struct MeshVertex
{
    std::array<float, 3> position {};
    std::array<float, 3> normal {};
    std::array<float, 2> uv {};
    std::array<std::uint8_t, 3> colour {};
    std::uint8_t kind = 0; // the mesh shader's look: 0 plain, 1 and 2 with a sheen, 3 a lamp
    std::uint8_t texture = 0;
};

struct Mesh
{
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// The mesh file of a mesh.
juce::MemoryBlock meshFile (const Mesh& mesh);

// A six-wheeled rover with a solar deck, a mast and a red beacon.
Mesh roverMesh();

// A tube base around a pit of radius 14 m: a low ring wall, four tubes and work lights. Its
// description ("pit: 14") tells the world to widen its skylight pit to match.
Mesh pitMesh();
} // namespace kestruneamp::editionart
