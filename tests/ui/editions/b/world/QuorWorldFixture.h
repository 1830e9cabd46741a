#pragma once

#include "editions/b/world/QuorWorld.h"

#include <cstdint>
#include <span>

// One generated world shared by a test program's cases: the generation takes a quarter of a
// second, and every case that only reads the world reads the same moon.
namespace kestruneamp::quor::testing
{
inline const QuorWorld& generatedWorld()
{
    static const QuorWorld world = [] {
        QuorWorld w;
        w.generate();
        return w;
    }();
    return world;
}

// The generated world awake (every history row filled from the activity level) with its camera on
// the road at its start and its eye on the ground.
inline QuorWorld settledWorld()
{
    QuorWorld w = generatedWorld();
    settleWorld (w);
    w.eyeHeight = groundHeight (w, w.cameraX, w.cameraZ) + 2.6;
    return w;
}

// FNV-1a over a map's bytes: a pin of its exact contents.
template <typename T>
std::uint64_t checksum (std::span<const T> values)
{
    std::uint64_t h = 1469598103934665603ull;
    const auto* bytes = reinterpret_cast<const unsigned char*> (values.data());
    for (std::size_t i = 0; i < values.size_bytes(); ++i)
        h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

template <typename T>
std::uint64_t checksum (const std::vector<T>& values)
{
    return checksum (std::span<const T> (values));
}
} // namespace kestruneamp::quor::testing
