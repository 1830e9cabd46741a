#include "editions/c/scene/FathomelGl.h"

#include "editions/c/scene/FathomelMath.h"
#include "windscreen/SceneMath.h"

#include <cmath>

namespace kestruneamp::fathomel
{
namespace
{
// The atlas rectangle of cell i: its column is i mod columns, its row i / columns.
std::array<double, 4> atlasRect (const SpriteSheet& sheet, int i)
{
    const double column = i % sheet.columns, row = i / sheet.columns;
    return { column / sheet.columns, row / sheet.rows, (column + 1.0) / sheet.columns, (row + 1.0) / sheet.rows };
}
} // namespace

FathomelGl::VisitorSprite FathomelGl::visitorSprite (bool atlasReady) const
{
    const auto& w = world;
    const double m = sprites.pixelsPerMetre;
    VisitorSprite sprite;
    if (! w.visitorActive || w.visitorVisibility <= 0.003 || ! atlasReady || sprites.cells.empty() || ! (m > 0.0))
        return sprite;

    const double dx = nearestImage (w.visitorX - w.x, worldPeriod), dz = nearestImage (w.visitorZ - w.z, worldPeriod);
    const double distance = std::hypot (dx, dz);
    const double ux = distance > 0.0 ? dx / distance : dx, uz = distance > 0.0 ? dz / distance : dz;
    const double c = w.visitorDirection[0], s = w.visitorDirection[1];
    // The visitor's heading seen from the camera: 0 degrees swimming straight at it.
    double angle = tallowby::atan2 (s * ux - c * uz, -(s * uz + c * ux)) * (180.0 / 3.141592653589793);
    if (angle < 0.0)
        angle += 360.0;
    if (angle >= 360.0)
        angle -= 360.0;
    const auto cells = static_cast<int> (sprites.cells.size());
    const double f = angle / (360.0 / cells);
    sprite.cell0 = static_cast<int> (floorMod (static_cast<std::int64_t> (std::floor (f)), cells));
    sprite.cell1 = (sprite.cell0 + 1) % cells;
    sprite.mix = f - std::floor (f);

    const double fracX = w.x - std::floor (w.x), fracZ = w.z - std::floor (w.z);
    sprite.shown = true;
    sprite.fade = w.visitorVisibility;
    sprite.toward = { ux, uz };
    sprite.centre = { fracX + dx, w.visitorAltitude, fracZ + dz };
    const double halfWidth = sprites.cellWidth / m / 2.0;
    sprite.axisA = { -uz * halfWidth, 0.0, ux * halfWidth };
    sprite.axisB = { 0.0, sprites.cellHeight / m / 2.0, 0.0 };
    sprite.rect0 = atlasRect (sprites, sprite.cell0);
    sprite.rect1 = atlasRect (sprites, sprite.cell1);
    return sprite;
}

int FathomelGl::lampGlows (const VisitorSprite& sprite, const Lamp& lamp, double weight, std::array<Glow, 2>& out) const
{
    for (const double v : { lamp.x, lamp.y, lamp.beamX, lamp.beamY, lamp.strength })
        if (! std::isfinite (v))
            return 0;
    const double m = sprites.pixelsPerMetre;
    const double ux = sprite.toward[0], uz = sprite.toward[1];
    const double s = std::max (lamp.strength, 0.0);
    const double o = (lamp.x - sprites.cellWidth / 2.0) / m;
    // On the sprite, 0.4 m towards the camera.
    const std::array<double, 3> point { sprite.centre[0] - uz * o - 0.4 * ux, world.visitorAltitude + (sprites.cellHeight / 2.0 - lamp.y) / m,
                                        sprite.centre[2] + ux * o - 0.4 * uz };
    const double light = weight * sprite.fade;

    auto& disc = out[0];
    const double rho = 0.55 * s + 0.35, kappa = 0.75 * s + 0.25;
    disc.mode = 0;
    disc.centre = point;
    disc.axisA = { -uz * rho, 0.0, ux * rho };
    disc.axisB = { 0.0, rho, 0.0 };
    disc.colour = { kappa * light, 0.88 * kappa * light, 0.7 * kappa * light };

    auto& beam = out[1];
    const double reach = 5.5 * (1.0 - 0.8 * s) / 2.0;
    beam.mode = 1;
    beam.axisA = { -lamp.beamX * uz * reach, -lamp.beamY * reach, lamp.beamX * ux * reach };
    beam.centre = { point[0] + beam.axisA[0], point[1] + beam.axisA[1], point[2] + beam.axisA[2] };
    beam.axisB = { -lamp.beamY * uz * 0.5, lamp.beamX * 0.5, lamp.beamY * ux * 0.5 };
    beam.colour = { 0.22 * light, 0.1936 * light, 0.154 * light };
    return 2;
}
} // namespace kestruneamp::fathomel
