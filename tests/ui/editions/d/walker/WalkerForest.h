#pragma once

#include "editions/d/walker/WalkerWorld.h"

#include <cmath>

namespace kestrune::testing
{
// One built world for a whole test program (the map takes a tenth of a second to make); tests copy
// it when they move the walker.
inline const kestruneamp::cindral::WalkerWorld& builtForest()
{
    static const kestruneamp::cindral::WalkerWorld world = [] {
        kestruneamp::cindral::WalkerWorld w;
        w.build();
        return w;
    }();
    return world;
}

// Replaces the navigation's obstacles by the given (x, z, radius, squeezable) mushrooms for as long
// as the walker stays in its 8 m cell, so a test decides what stands around the walker.
struct PlacedStem
{
    double x, z, radius;
    bool squeezable = false;
};

inline void placeStems (kestruneamp::cindral::WalkerWorld& world, std::initializer_list<PlacedStem> stems)
{
    auto& o = world.obstacles;
    o.count = 0;
    for (const auto& stem : stems)
    {
        const auto i = static_cast<std::size_t> (o.count++);
        o.x[i] = stem.x;
        o.z[i] = stem.z;
        o.radius[i] = stem.radius;
        o.give[i] = 0.0;
        o.squeezable[i] = stem.squeezable ? 1.0 : 0.0;
    }
    o.mushrooms = o.count;
    o.valid = true;
    o.cellX = static_cast<int> (std::floor (world.walkerX / 8.0));
    o.cellZ = static_cast<int> (std::floor (world.walkerZ / 8.0));
}
} // namespace kestrune::testing
