#include "editions/d/walker/WalkerCamera.h"

#include "windscreen/SceneMath.h"

#include <algorithm>

namespace kestruneamp::cindral
{
namespace
{
constexpr double nearPlane = 0.3, farPlane = 3000.0;
} // namespace

std::array<float, 16> multiply (const std::array<float, 16>& a, const std::array<float, 16>& b)
{
    std::array<float, 16> out {};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[static_cast<std::size_t> (k * 4 + row)] * b[static_cast<std::size_t> (column * 4 + k)];
            out[static_cast<std::size_t> (column * 4 + row)] = sum;
        }
    return out;
}

WalkerCamera WalkerCamera::of (const WalkerWorld& world, int width, int height, float horizonPlacement)
{
    using tallowby::cos;
    using tallowby::sin;
    const double h = world.heading, p = world.terrainPitch + world.pitchBob, r = world.roll;
    const double f[3] = { sin (h) * cos (p), sin (p), -cos (h) * cos (p) };
    const double r0[3] = { cos (h), 0.0, sin (h) };
    const double u0[3] = { -sin (h) * sin (p), cos (p), cos (h) * sin (p) };
    double rt[3], up[3];
    for (int i = 0; i < 3; ++i)
    {
        rt[i] = r0[i] * cos (r) + u0[i] * sin (r);
        up[i] = u0[i] * cos (r) - r0[i] * sin (r);
    }

    WalkerCamera camera;
    const double eyeY = world.eyeHeight;
    // Rows right, up and -forward; the translation is -(eye . row) with the eye at (0, eyeY, 0).
    const double* rows[3] = { rt, up, f };
    for (int row = 0; row < 3; ++row)
    {
        const double sign = row == 2 ? -1.0 : 1.0;
        for (int column = 0; column < 3; ++column)
            camera.view[static_cast<std::size_t> (column * 4 + row)] = static_cast<float> (sign * rows[row][column]);
        camera.view[static_cast<std::size_t> (12 + row)] = static_cast<float> (-sign * rows[row][1] * eyeY);
    }
    camera.view[15] = 1.0f;

    const double aspect = static_cast<double> (width) / std::max (height, 1);
    const double tanY = std::clamp (1.2 / aspect, 0.24, 0.8);
    const double tanX = std::min (aspect * tanY, 1.32);
    const double shear = 1.0 - 2.0 * static_cast<double> (horizonPlacement);
    auto& m = camera.projection;
    m[0] = static_cast<float> (1.0 / tanX);
    m[5] = static_cast<float> (1.0 / tanY);
    m[9] = static_cast<float> (-shear); // the z column's y row: the horizon moves to y = shear
    m[10] = static_cast<float> ((farPlane + nearPlane) / (nearPlane - farPlane));
    m[11] = -1.0f;
    m[14] = static_cast<float> (2.0 * farPlane * nearPlane / (nearPlane - farPlane));
    camera.viewProjection = multiply (camera.projection, camera.view);

    for (int i = 0; i < 3; ++i)
    {
        camera.forward[static_cast<std::size_t> (i)] = static_cast<float> (f[i]);
        camera.right[static_cast<std::size_t> (i)] = static_cast<float> (rt[i]);
        camera.up[static_cast<std::size_t> (i)] = static_cast<float> (up[i]);
    }
    camera.tanX = static_cast<float> (tanX);
    camera.tanY = static_cast<float> (tanY);
    camera.shear = static_cast<float> (shear);
    return camera;
}
} // namespace kestruneamp::cindral
