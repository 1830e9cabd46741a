#include "RoomImages.h"

#include "BesselJ1.h"
#include "Cab.h"
#include "Heard.h"
#include "RenderContext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace cabir::synth
{
namespace
{
struct AxisEntry
{
    double coordinate;
    std::int32_t lo, hi;
};

std::array<AxisEntry, 5> axisEntries (double c, double lo, double hi)
{
    return { { { c, 0, 0 },
               { 2.0 * lo - c, 1, 0 },
               { 2.0 * hi - c, 0, 1 },
               { c + 2.0 * (hi - lo), 1, 1 },
               { c - 2.0 * (hi - lo), 1, 1 } } };
}
} // namespace

std::vector<ImageSource> roomImages (const Cab& cab, double floorY, const Vec3& source, double facing)
{
    const double backWall = -cab.baffleDepthM - cab.roomBackM;
    const auto xs = axisEntries (source.x, cab.roomSideM - cab.roomWidthM / 2.0, cab.roomSideM + cab.roomWidthM / 2.0);
    const auto ys = axisEntries (source.y, floorY, floorY + cab.roomHeightM);
    const auto zs = axisEntries (source.z, backWall, backWall + cab.roomLengthM);

    std::vector<ImageSource> images;
    for (const auto& ex : xs)
        for (const auto& ey : ys)
            for (const auto& ez : zs)
            {
                const std::int32_t total = ex.lo + ex.hi + ey.lo + ey.hi + ez.lo + ez.hi;
                if (total == 0 || total >= 3)
                    continue;
                if (ey.lo == 1 && total == 1)
                    continue; // the model's own floor image
                const bool flipped = (ez.lo + ez.hi) % 2 != 0;
                images.push_back ({ ex.coordinate, ey.coordinate, ez.coordinate, flipped ? -facing : facing,
                                    ex.lo + ex.hi + ey.hi + ez.lo + ez.hi, ey.lo });
            }
    return images;
}

double pistonDirectivity (double x)
{
    return std::abs (x) >= 1e-6 ? 2.0 * besselJ1 (x) / x : 1.0;
}

std::complex<double> imageSum (const RenderContext& context, const std::vector<ImageSource>& images, double ka, double f)
{
    const Cab& cab = *context.cab;
    const double k = 2.0 * std::numbers::pi * f / 343.0;
    const double alpha = cab.roomAbsorption + (cab.roomAbsorptionHigh - cab.roomAbsorption) * std::clamp (0.5 * std::log2 (f / 1000.0), 0.0, 1.0);
    const double beta = alpha >= 0.0 ? std::sqrt (1.0 - std::min (alpha, 0.99)) : 1.0;
    const double behind = pistonDirectivity (ka) / std::sqrt ((k * context.baffleRadius) * (k * context.baffleRadius) + 1.0);

    std::complex<double> sum = 0.0;
    for (const auto& image : images)
    {
        const Vec3 delta = Vec3 { image.x, image.y, image.z } - context.mic.pos;
        const double r = length (delta);
        const double u = -delta.z * image.facing / r;
        const double v = u >= 0.0 ? pistonDirectivity (ka * std::sqrt (1.0 - u * u)) : behind;
        sum += heard (cab, context.mic, delta, f) * v * std::pow (cab.floorReflection, image.floorCount)
               * std::pow (beta, image.wallCount) / r * context.pathFactor (r, f);
    }
    return sum;
}
} // namespace cabir::synth
