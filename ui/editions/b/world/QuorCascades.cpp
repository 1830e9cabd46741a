#include "editions/b/world/QuorCascades.h"

#include "editions/b/world/QuorVector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestruneamp::quor
{
namespace
{
double dot (const Vec3& a, const Vec3& b) noexcept
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The centre of a range on a grid of texels, halves rounded upward.
double snapped (double centre, double texel) noexcept
{
    return std::floor (centre / texel + 0.5) * texel;
}
} // namespace

CascadeFit fitBox (const Vec3& toLight, int resolution, const CascadeBox& box, const CascadeFit& previous) noexcept
{
    CascadeFit fit;
    fit.toLight = toLight;
    const double length = std::hypot (toLight[2], toLight[0]);
    if (length > 0.0)
        fit.right = { toLight[2] / length, 0.0, -toLight[0] / length };
    else if (dot (previous.right, previous.right) > 0.0)
        fit.right = previous.right;
    else
        fit.right = { 1.0, 0.0, 0.0 };
    fit.up = cross (toLight, fit.right);

    double least[3], greatest[3];
    std::fill (std::begin (least), std::end (least), std::numeric_limits<double>::infinity());
    std::fill (std::begin (greatest), std::end (greatest), -std::numeric_limits<double>::infinity());
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vec3 p { box.centreX + ((corner & 1) != 0 ? box.halfSize : -box.halfSize), (corner & 4) != 0 ? box.highest : box.lowest,
                       box.centreZ + ((corner & 2) != 0 ? box.halfSize : -box.halfSize) };
        const double along[3] = { dot (p, fit.right), dot (p, fit.up), dot (p, fit.toLight) };
        for (int a = 0; a < 3; ++a)
        {
            least[a] = std::min (least[a], along[a]);
            greatest[a] = std::max (greatest[a], along[a]);
        }
    }
    const double n = std::max (resolution, 1);
    fit.halfRight = (1.0 + 2.0 / n) * (greatest[0] - least[0]) / 2.0 + 0.5;
    fit.halfUp = (1.0 + 2.0 / n) * (greatest[1] - least[1]) / 2.0 + 0.5;
    fit.centreRight = snapped ((greatest[0] + least[0]) / 2.0, 2.0 * fit.halfRight / n);
    fit.centreUp = snapped ((greatest[1] + least[1]) / 2.0, 2.0 * fit.halfUp / n);
    fit.depthHalfRange = (greatest[2] - least[2]) / 2.0 + 300.0;
    fit.centreDepth = (greatest[2] + least[2]) / 2.0 + 270.0;
    fit.resolution = resolution;
    fit.valid = true;
    return fit;
}

void cascadeMatrices (Cascade& cascade, const CascadeFit& fit, double cellX, double cellZ) noexcept
{
    const Vec3 cell { cellX, 0.0, cellZ };
    // Rows of the view-projection: x, y and depth of the light's box; w = 1.
    const double rows[3][4] = {
        { fit.right[0] / fit.halfRight, fit.right[1] / fit.halfRight, fit.right[2] / fit.halfRight, (dot (fit.right, cell) - fit.centreRight) / fit.halfRight },
        { fit.up[0] / fit.halfUp, fit.up[1] / fit.halfUp, fit.up[2] / fit.halfUp, (dot (fit.up, cell) - fit.centreUp) / fit.halfUp },
        { -fit.toLight[0] / fit.depthHalfRange, -fit.toLight[1] / fit.depthHalfRange, -fit.toLight[2] / fit.depthHalfRange,
          -(dot (fit.toLight, cell) - fit.centreDepth) / fit.depthHalfRange },
    };
    cascade.viewProjection.fill (0.0f);
    cascade.lookup.fill (0.0f);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const auto at = static_cast<std::size_t> (column * 4 + row);
            cascade.viewProjection[at] = static_cast<float> (rows[row][column]);
            cascade.lookup[at] = static_cast<float> (0.5 * rows[row][column] + (column == 3 ? 0.5 : 0.0));
        }
    cascade.viewProjection[15] = cascade.lookup[15] = 1.0f;
    cascade.texelSize = std::max (2.0 * fit.halfRight, 2.0 * fit.halfUp) / std::max (fit.resolution, 1);
    cascade.depthHalfRange = fit.depthHalfRange;
    cascade.fit = fit;
}

void fitCascade (Cascade& cascade, const Vec3& toLight, int resolution, const CascadeFit& cached, const CascadeBox& box, double cellX,
                 double cellZ) noexcept
{
    cascadeMatrices (cascade, cached.valid ? cached : fitBox (toLight, resolution, box, cached), cellX, cellZ);
}

bool castsShadows (const Vec3& keyColour, bool nearComplete, bool farComplete) noexcept
{
    return nearComplete && farComplete && 0.2126 * keyColour[0] + 0.7152 * keyColour[1] + 0.0722 * keyColour[2] > 0.0001;
}

CascadeSchedule::Due CascadeSchedule::due (const Vec3& toLight) const noexcept
{
    const Vec3 change = sub (toLight, lastLight);
    const double moved = std::sqrt (dot (change, change));
    const bool lightMoved = ! (moved <= 0.00001);
    Due d;
    d.near = ! (nearFrames <= 1 && nearFit.valid && farDrawn && ! lightMoved);
    d.far = ! farDrawn || lightMoved || farFrames > 2 || ! farFit.valid;
    return d;
}

void CascadeSchedule::advance (const Due& d, const CascadeFit& nearDrawn, const CascadeFit& farDrawnFit, const Vec3& toLight) noexcept
{
    if (d.far)
    {
        farFit = farDrawnFit;
        farFrames = 0;
        lastLight = toLight;
        farDrawn = true;
    }
    else
        ++farFrames;
    if (d.near)
    {
        nearFit = nearDrawn;
        nearFrames = 0;
    }
    else
        ++nearFrames;
}
} // namespace kestruneamp::quor
