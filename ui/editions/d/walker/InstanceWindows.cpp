#include "editions/d/walker/InstanceWindows.h"

#include "windscreen/SceneMath.h"

#include <cmath>

namespace kestruneamp::cindral
{
namespace
{
// How far ahead of the walker each layer's window is centred (30 % of its width).
constexpr std::array<double, 3> windowAhead { 28.8, 67.2, 167.83609756097562 };
} // namespace

InstanceWindows::InstanceWindows()
{
    const auto largest = static_cast<std::size_t> (mushroomLayers[0].window * mushroomLayers[0].window * instanceFloats);
    for (auto& shape : byShape)
        shape.reserve (largest);
}

InstanceWindows::Corner InstanceWindows::cornerFor (const WalkerWorld& world, int layer)
{
    const auto& row = mushroomLayers[static_cast<std::size_t> (layer)];
    const double ahead = windowAhead[static_cast<std::size_t> (layer)];
    const double x = world.walkerX + ahead * tallowby::sin (world.heading);
    const double z = world.walkerZ - ahead * tallowby::cos (world.heading);
    const int half = row.window / 2;
    return { static_cast<int> (std::floor (x / row.cellSize)) - half, static_cast<int> (std::floor (z / row.cellSize)) - half };
}

bool InstanceWindows::refresh (const WalkerWorld& world, int layer)
{
    const auto l = static_cast<std::size_t> (layer);
    const auto corner = cornerFor (world, layer);
    if (valid[l] && corners[l] == corner)
        return false;
    gatherMushrooms (world, layer, corner.x, corner.z, byShape);
    corners[l] = corner;
    valid[l] = true;
    ++gathers[l];
    return true;
}
} // namespace kestruneamp::cindral
