#include "editions/c/scene/FathomelGl.h"

#include "windscreen/SceneMath.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::fathomel
{
namespace
{
using Row = std::array<double, 4>;

double dot3 (const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The row of a projection that maps world points p (relative to the camera cell) to
// k . (p - eye) + offset.
Row rowOf (const Vec3& k, const Vec3& eye, double offset)
{
    return { k[0], k[1], k[2], offset - dot3 (k, eye) };
}

FathomelGl::Plane planeOf (const Row& a, const Row& b, double sign)
{
    FathomelGl::Plane plane { a[0] + sign * b[0], a[1] + sign * b[1], a[2] + sign * b[2], a[3] + sign * b[3] };
    const double length = std::sqrt (plane.a * plane.a + plane.b * plane.b + plane.c * plane.c);
    if (length > 0.0)
        plane = { plane.a / length, plane.b / length, plane.c / length, plane.d / length };
    return plane;
}
} // namespace

void FathomelGl::frameView (int sceneWidth, int sceneHeight, double bottomBand)
{
    const auto& w = world;
    const double psi = w.heading, theta = w.pitch;
    const Vec3 right { tallowby::cos (psi), 0.0, tallowby::sin (psi) };
    const Vec3 up { -tallowby::sin (psi) * tallowby::sin (theta), tallowby::cos (theta), tallowby::cos (psi) * tallowby::sin (theta) };
    const Vec3 forward { tallowby::sin (psi) * tallowby::cos (theta), tallowby::sin (theta), -tallowby::cos (psi) * tallowby::cos (theta) };
    const Vec3 eye { w.x - std::floor (w.x), w.altitude, w.z - std::floor (w.z) };

    const double tanH = halfAngleTangent, tanV = tanH * sceneHeight / std::max (sceneWidth, 1);
    const double depthScale = -(farPlane + nearPlane) / (farPlane - nearPlane);
    const double depthOffset = -2.0 * farPlane * nearPlane / (farPlane - nearPlane);
    // View coordinates: right, up and backwards (-forward); clip w is the distance ahead.
    const Row rows[4] = {
        rowOf ({ right[0] / tanH, right[1] / tanH, right[2] / tanH }, eye, 0.0),
        rowOf ({ up[0] / tanV + shear * forward[0], up[1] / tanV + shear * forward[1], up[2] / tanV + shear * forward[2] }, eye, 0.0),
        rowOf ({ -depthScale * forward[0], -depthScale * forward[1], -depthScale * forward[2] }, eye, depthOffset),
        rowOf (forward, eye, 0.0),
    };

    // The uniform is single precision; the planes come from the same rounded matrix.
    Row r[4];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const auto value = static_cast<float> (rows[row][static_cast<std::size_t> (column)]);
            viewProjection[static_cast<std::size_t> (column * 4 + row)] = value;
            r[row][static_cast<std::size_t> (column)] = value;
        }
    planes = { planeOf (r[3], r[0], 1.0), planeOf (r[3], r[0], -1.0), planeOf (r[3], r[1], 1.0),
               planeOf (r[3], r[1], -1.0), planeOf (r[3], r[2], 1.0), planeOf (r[3], r[2], -1.0) };
    planeCount = 6;
    if (bottomBand > -1.0)
        planes[static_cast<std::size_t> (planeCount++)] = planeOf (r[1], r[3], -bottomBand);
}
} // namespace kestruneamp::fathomel
