#pragma once

#include "editions/c/scene/FathomelWorld.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace kestrune::testing
{
// One generated sea floor for a whole test program; tests copy it when they move the camera.
inline const kestruneamp::fathomel::FathomelWorld& generatedSeaFloor()
{
    static const kestruneamp::fathomel::FathomelWorld world = [] {
        kestruneamp::fathomel::FathomelWorld w;
        w.generate();
        return w;
    }();
    return world;
}

// FNV-1a over a table's bytes: a fingerprint to pin generated data with.
template <typename T>
std::uint64_t fingerprint (const std::vector<T>& values)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto* bytes = reinterpret_cast<const unsigned char*> (values.data());
    for (std::size_t i = 0; i < values.size() * sizeof (T); ++i)
        h = (h ^ bytes[i]) * 0x100000001b3ull;
    return h;
}

// The jellies' fields as one flat list of numbers, for comparing two worlds' jellies.
inline std::vector<double> jellyNumbers (const kestruneamp::fathomel::FathomelWorld& world)
{
    std::vector<double> out;
    for (const auto& j : world.jellies)
    {
        out.insert (out.end(), { j.tileX, j.tileZ, j.hover, j.size, j.pulseRate, j.phase, j.tendril, j.curious, j.big ? 1.0 : 0.0,
                                 j.visitAhead, j.visitSide, j.visitRise, j.driftX, j.driftZ, static_cast<double> (j.index) });
        for (const auto* triple : { &j.body, &j.glow, &j.axis })
            out.insert (out.end(), triple->begin(), triple->end());
        out.insert (out.end(), j.runtime.begin(), j.runtime.end());
    }
    return out;
}
} // namespace kestrune::testing
