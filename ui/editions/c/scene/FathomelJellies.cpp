#include "editions/c/scene/FathomelGl.h"

#include "editions/c/scene/FathomelMath.h"
#include "windscreen/SceneMath.h"

#include <cmath>

namespace kestruneamp::fathomel
{
namespace
{
using tallowby::cos;
using tallowby::sin;

constexpr double twoPi = 6.283185307179586;

double length (const Vec3& v)
{
    return std::sqrt (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

Vec3 normalised (const Vec3& v)
{
    const double l = length (v);
    return l > 0.0 ? Vec3 { v[0] / l, v[1] / l, v[2] / l } : v;
}

// Jellies tile every 120 m around the camera: v taken into [-60, 60).
double aroundCamera (double v)
{
    return std::fmod (std::fmod (v, 120.0) + 180.0, 120.0) - 60.0;
}

// Orders the jellies farthest first, ties keeping their order. The order persists from frame to
// frame and changes little, so an insertion sort does almost nothing and needs no buffer.
void sortFarthestFirst (std::vector<FathomelWorld::Jelly>& jellies)
{
    for (std::size_t i = 1; i < jellies.size(); ++i)
    {
        if (jellies[i - 1].runtime[3] >= jellies[i].runtime[3])
            continue;
        auto moving = jellies[i];
        std::size_t at = i;
        while (at > 0 && jellies[at - 1].runtime[3] < moving.runtime[3])
        {
            jellies[at] = jellies[at - 1];
            --at;
        }
        jellies[at] = moving;
    }
}
} // namespace

int FathomelGl::moveJellies()
{
    auto& w = world;
    const double dt = w.lastStep, q = w.parkedBlend, t = w.clock, y = w.altitude;
    const double lag = w.laggedHeading, pitch = w.pitch;
    const Vec3 right { cos (lag), 0.0, sin (lag) };
    const Vec3 up { -sin (lag) * sin (pitch), cos (pitch), cos (lag) * sin (pitch) };
    const Vec3 ahead { sin (lag) * cos (pitch), sin (pitch), -cos (lag) * cos (pitch) };

    for (auto& jelly : w.jellies)
    {
        jelly.phase += (1.0 - 0.3 * q) * jelly.pulseRate * dt;
        const double pulse = 0.5 + 0.5 * sin (jelly.phase);
        const double contraction = pulse * pulse * pulse;
        Vec3 p {};
        p[0] = aroundCamera (1.5 * sin (0.01 * jelly.phase + 0.13 * t + jelly.tileX) + jelly.tileX + jelly.driftX * t - w.x);
        p[2] = aroundCamera (1.5 * cos (0.11 * t + jelly.tileZ) + jelly.tileZ + jelly.driftZ * t - w.z);
        p[1] = w.heightAt (w.x + p[0], w.z + p[2]) + jelly.hover + 0.6 * sin (jelly.tileZ + 0.21 * t) + 0.25 * contraction * jelly.size - y;

        // A curious jelly comes to the glass while the craft is parked: fully within 12 m, not at
        // all beyond 50 m.
        Vec3 axis = jelly.axis;
        const double h = std::clamp ((50.0 - length (p)) / 38.0, 0.0, 1.0);
        const double g = h * h * (3.0 - 2.0 * h) * q * jelly.curious;
        if (g > 0.0)
        {
            for (std::size_t c = 0; c < 3; ++c)
            {
                const double target = jelly.visitSide * right[c] + jelly.visitRise * up[c] + jelly.visitAhead * ahead[c];
                p[c] += g * (target - p[c]);
            }
            const double l = std::max (length (p), 0.001);
            const Vec3 turn = normalised ({ -p[0] / l, 0.3 - p[1] / l, -p[2] / l });
            axis = normalised ({ axis[0] + 0.6 * g * (turn[0] - axis[0]), axis[1] + 0.6 * g * (turn[1] - axis[1]),
                                 axis[2] + 0.6 * g * (turn[2] - axis[2]) });
        }
        p[1] = std::max (p[1], w.heightAt (w.x + p[0], w.z + p[2]) + 0.9 * jelly.size + 0.3 - y);
        const double keepOut = jelly.big ? 7.0 : 1.3 * jelly.size + 1.0;
        const double l = length (p);
        if (l < keepOut)
        {
            const double scale = keepOut / std::max (l, 0.001);
            p = { p[0] * scale, p[1] * scale, p[2] * scale };
        }
        jelly.runtime = { p[0], p[1], p[2], length (p), axis[0], axis[1], axis[2] };
    }
    sortFarthestFirst (w.jellies);

    const double fracX = w.x - std::floor (w.x), fracZ = w.z - std::floor (w.z);
    int packed = 0;
    for (const auto& jelly : w.jellies)
    {
        const double alpha = jelly.index % 2 == 1 ? 1.0 - lowerBlend : 1.0;
        if (alpha <= 0.0)
            continue;
        const auto& r = jelly.runtime;
        const Vec3 position { fracX + r[0], y + r[1], fracZ + r[2] };
        const double margin = (3.2 * jelly.tendril + 1.5) * jelly.size;
        bool hidden = false;
        for (int i = 0; i < planeCount && ! hidden; ++i)
        {
            const auto& plane = planes[static_cast<std::size_t> (i)];
            hidden = plane.a * position[0] + plane.b * position[1] + plane.c * position[2] + plane.d < -margin;
        }
        if (hidden)
            continue;
        const double values[jellyFloats] = { position[0], position[1], position[2], jelly.size, jelly.body[0], jelly.body[1],
                                             jelly.body[2], std::fmod (jelly.phase, twoPi), r[4], r[5], r[6], alpha,
                                             jelly.glow[0], jelly.glow[1], jelly.glow[2], jelly.tendril };
        float* record = &jellyInstances[static_cast<std::size_t> (packed * jellyFloats)];
        for (int i = 0; i < jellyFloats; ++i)
            record[i] = static_cast<float> (values[i]);
        ++packed;
    }
    return packed;
}
} // namespace kestruneamp::fathomel
