#include "editions/c/scene/FathomelWorld.h"

#include "editions/c/scene/FathomelMath.h"
#include "windscreen/SceneHash.h"
#include "windscreen/SceneMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestruneamp::fathomel
{
namespace
{
using tallowby::hcell;

constexpr double twoPi = 6.283185307179586;

// Maps a map's minimum to 0 and its maximum to 1, in single precision, so both ends are exact.
void normalise (std::vector<float>& map)
{
    const auto [lowest, highest] = std::minmax_element (map.begin(), map.end());
    const float low = *lowest, range = *highest - *lowest;
    for (auto& v : map)
        v = range > 0.0f ? (v - low) / range : 0.0f;
}

// A map of tileNoise over the texels' corners (x = column / 256, y = row / 256).
std::vector<float> noiseMap (int period, int octaves, std::uint32_t seed, double gain)
{
    std::vector<float> map (mapTexels);
    for (int r = 0; r < mapSide; ++r)
        for (int c = 0; c < mapSide; ++c)
            map[static_cast<std::size_t> (r * mapSide + c)] =
                static_cast<float> (tileNoise (period, octaves, seed, c / 256.0, r / 256.0, gain));
    return map;
}

double mean (const std::vector<float>& map)
{
    double sum = 0.0;
    for (const auto v : map)
        sum += v;
    return sum / static_cast<double> (map.size());
}

std::uint8_t byteOf (float v)
{
    return static_cast<std::uint8_t> (std::trunc (255.0 * static_cast<double> (v)));
}

void makeHeightMap (std::vector<float>& out)
{
    auto r = noiseMap (2, 4, 101, 0.5);
    auto g = noiseMap (3, 3, 202, 0.55);
    auto b = noiseMap (3, 3, 303, 0.5);
    auto a = noiseMap (2, 2, 404, 0.5);
    for (auto& v : a)
        v = static_cast<float> (1.0 - std::abs (2.0 * static_cast<double> (v) - 1.0));
    for (auto* map : { &r, &g, &b, &a })
        normalise (*map);
    out.assign (static_cast<std::size_t> (mapTexels) * 4, 0.0f);
    for (std::size_t i = 0; i < static_cast<std::size_t> (mapTexels); ++i)
    {
        out[4 * i] = r[i];
        out[4 * i + 1] = g[i];
        out[4 * i + 2] = b[i];
        out[4 * i + 3] = a[i];
    }
}

void makeDetailMap (std::vector<std::uint8_t>& out)
{
    const auto w = noiseMap (3, 3, 505, 0.5);
    const auto fine = noiseMap (16, 3, 606, 0.5);
    std::vector<float> e (mapTexels);
    for (int r = 0; r < mapSide; ++r)
        for (int c = 0; c < mapSide; ++c)
        {
            const auto i = static_cast<std::size_t> (r * mapSide + c);
            const double s = 0.5 + 0.5 * tallowby::sin (twoPi * (0.9 * w[i] + 7.0 * (c / 256.0) + r / 256.0));
            e[i] = static_cast<float> (0.35 * fine[i] + 0.65 * s * s);
        }
    normalise (e);
    out.assign (static_cast<std::size_t> (mapTexels) * 4, 0);
    const auto at = [&e] (int r, int c) { return e[static_cast<std::size_t> (wrapTexel (r) * mapSide + wrapTexel (c))]; };
    for (int r = 0; r < mapSide; ++r)
        for (int c = 0; c < mapSide; ++c)
        {
            auto* texel = &out[static_cast<std::size_t> (r * mapSide + c) * 4];
            texel[0] = rippleSlopeByte (at (r, c + 1), at (r, c - 1));
            texel[1] = rippleSlopeByte (at (r + 1, c), at (r - 1, c));
            texel[2] = byteOf (at (r, c));
            texel[3] = 255;
        }
}

double makeCausticMap (std::vector<std::uint8_t>& out)
{
    std::vector<float> f, g;
    cellEdges (9, 707, f);
    cellEdges (7, 808, g);
    auto h = noiseMap (3, 3, 909, 0.5);
    normalise (h);
    auto light = noiseMap (3, 4, 1010, 0.55);
    normalise (light);
    for (auto& v : light)
        v = static_cast<float> (smooth01 (2.0 * (static_cast<double> (v) - 0.3)));
    normalise (light);
    out.assign (static_cast<std::size_t> (mapTexels) * 4, 0);
    for (std::size_t i = 0; i < static_cast<std::size_t> (mapTexels); ++i)
    {
        out[4 * i] = byteOf (f[i]);
        out[4 * i + 1] = byteOf (g[i]);
        out[4 * i + 2] = byteOf (h[i]);
        out[4 * i + 3] = byteOf (light[i]);
    }
    return 1.0 / (mean (f) * mean (g));
}

struct JellyColours
{
    std::array<double, 3> body, glow;
};

constexpr JellyColours jellyPalette[5] = {
    { { 0.95, 0.25, 0.65 }, { 0.3, 1.0, 0.9 } },
    { { 0.25, 0.85, 0.95 }, { 1.0, 0.6, 0.2 } },
    { { 0.55, 0.95, 0.35 }, { 1.0, 0.3, 0.8 } },
    { { 1.0, 0.65, 0.25 }, { 0.45, 0.55, 1.0 } },
    { { 0.75, 0.45, 1.0 }, { 0.6, 1.0, 0.5 } },
};

FathomelWorld::Jelly makeJelly (int i)
{
    const std::uint32_t k = static_cast<std::uint32_t> (i + 1) * 0x9E3779B1u;
    const auto u = [k] (std::uint32_t salt) { return saltedUnit (k, salt); };
    FathomelWorld::Jelly jelly;
    jelly.index = i;
    jelly.big = u (0x70326591) > 0.93;
    const double a = u (0x629103EB);
    jelly.size = (1.3 * a * a + 0.32) * (jelly.big ? 1.8 : 1.0);
    const auto palette = std::min (4, static_cast<int> (std::floor (5.0 * u (0x9AAC634C))));
    const double ax = 0.8 * (u (0xFC799506) - 0.5), az = 0.8 * (u (0xCC29C0C4) - 0.5);
    const double length = std::sqrt (ax * ax + 1.0 + az * az);
    jelly.axis = { ax / length, 1.0 / length, az / length };
    jelly.tileX = 120.0 * u (0xC4A0E45C);
    jelly.tileZ = 120.0 * u (0xBA632C2F);
    jelly.hover = 7.0 * std::pow (u (0xD1D84F6F), 1.5) * (jelly.big ? 1.4 : 1.0) + 0.5;
    jelly.pulseRate = (0.5 * u (0x1245666E) + 0.9) / std::sqrt (jelly.size);
    jelly.phase = twoPi * u (0xF0B4149E);
    jelly.tendril = 0.7 * u (0x2AE7986E) + 0.7;
    jelly.curious = u (0x79A2356C) < 0.6 && ! jelly.big ? 1.0 : 0.0;
    jelly.visitAhead = 3.0 * u (0x96C137C3) + 2.4;
    jelly.visitSide = 7.0 * (u (0xC7E2C285) - 0.5);
    jelly.visitRise = 2.2 * (u (0x460894F6) - 0.35);
    jelly.driftX = 0.14 * jelly.axis[0];
    jelly.driftZ = 0.14 * jelly.axis[2];
    jelly.body = jellyPalette[palette].body;
    jelly.glow = jellyPalette[palette].glow;
    return jelly;
}

// One layer's bilinear sample of the height texture (RGBA) at a world position.
std::array<double, 4> sampleLayer (const std::vector<float>& map, double x, double z, double layer)
{
    const double tx = x / layer * 256.0 - 0.5, tz = z / layer * 256.0 - 0.5;
    const double fx = std::floor (tx), fz = std::floor (tz);
    const double wx = tx - fx, wz = tz - fz;
    const auto i = static_cast<std::int64_t> (fx), j = static_cast<std::int64_t> (fz);
    const int c0 = wrapTexel (i), c1 = wrapTexel (i + 1), r0 = wrapTexel (j), r1 = wrapTexel (j + 1);
    const auto texel = [&map] (int r, int c) { return &map[static_cast<std::size_t> (r * mapSide + c) * 4]; };
    const float *a = texel (r0, c0), *b = texel (r0, c1), *c = texel (r1, c0), *d = texel (r1, c1);
    std::array<double, 4> out {};
    for (std::size_t ch = 0; ch < 4; ++ch)
    {
        const double top = a[ch] + (b[ch] - static_cast<double> (a[ch])) * wx;
        const double bottom = c[ch] + (d[ch] - static_cast<double> (c[ch])) * wx;
        out[ch] = top + (bottom - top) * wz;
    }
    return out;
}
} // namespace

std::uint8_t rippleSlopeByte (float next, float previous)
{
    const double v = (static_cast<double> (next) - static_cast<double> (previous)) * 3.0 * 127.0;
    if (v > 127.0)
        return 255;
    return static_cast<std::uint8_t> (std::floor (std::max (v, -127.0) + 128.0));
}

double tileNoise (int period, int octaves, std::uint32_t seed, double x, double y, double gain)
{
    double sum = 0.0, weight = 0.0, amplitude = 1.0;
    for (int octave = 0; octave < octaves; ++octave)
    {
        const double fx = x * period, fy = y * period;
        const double ix = std::floor (fx), iy = std::floor (fy);
        const double tx = fx - ix, ty = fy - iy;
        const auto x0 = static_cast<std::int32_t> (floorMod (static_cast<std::int64_t> (ix), period));
        const auto y0 = static_cast<std::int32_t> (floorMod (static_cast<std::int64_t> (iy), period));
        const auto x1 = static_cast<std::int32_t> ((x0 + 1) % period);
        const auto y1 = static_cast<std::int32_t> ((y0 + 1) % period);
        const double a = hcell (x0, y0, seed), b = hcell (x1, y0, seed);
        const double c = hcell (x0, y1, seed), d = hcell (x1, y1, seed);
        const double sx = tx * tx * (3.0 - 2.0 * tx), sy = ty * ty * (3.0 - 2.0 * ty);
        const double top = a + (b - a) * sx, bottom = c + (d - c) * sx;
        sum += amplitude * (top + (bottom - top) * sy);
        weight += amplitude;
        amplitude *= gain;
        period *= 2;
        seed += 7919u;
    }
    return sum / weight;
}

void cellEdges (int period, std::uint32_t seed, std::vector<float>& out)
{
    out.assign (mapTexels, 0.0f);
    for (int r = 0; r < mapSide; ++r)
        for (int c = 0; c < mapSide; ++c)
        {
            const double fx = c / 256.0 * period, fy = r / 256.0 * period;
            const auto ix = static_cast<int> (std::floor (fx)), iy = static_cast<int> (std::floor (fy));
            double f1 = std::numeric_limits<double>::max(), f2 = std::numeric_limits<double>::max();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const auto cx = static_cast<std::int32_t> (floorMod (ix + dx, period));
                    const auto cy = static_cast<std::int32_t> (floorMod (iy + dy, period));
                    const double px = ix + dx + static_cast<double> (hcell (cx, cy, seed));
                    const double py = iy + dy + static_cast<double> (hcell (cx, cy, seed + 1u));
                    const double distance = std::hypot (px - fx, py - fy);
                    if (distance < f1)
                    {
                        f2 = f1;
                        f1 = distance;
                    }
                    else if (distance < f2)
                        f2 = distance;
                }
            const double t = smooth01 ((f2 - f1) / 0.11);
            out[static_cast<std::size_t> (r * mapSide + c)] = static_cast<float> (std::pow (1.0 - t, 1.3));
        }
}

void FathomelWorld::generate()
{
    if (generated)
        return;
    makeHeightMap (heightMap);
    makeDetailMap (detailMap);
    causticGain = makeCausticMap (causticMap);
    jellies.clear();
    jellies.reserve (jellyCount);
    for (int i = 0; i < jellyCount; ++i)
        jellies.push_back (makeJelly (i));
    generated = true;
}

double FathomelWorld::heightAt (double px, double pz) const
{
    if (! generated)
        return 0.0;
    const auto a = sampleLayer (heightMap, px, pz, 420.0);
    const auto b = sampleLayer (heightMap, px, pz, 96.0);
    const auto c = sampleLayer (heightMap, px, pz, 27.0);
    return (a[0] - 0.5) * 10.0 + (b[2] - 0.5) * 2.6 + smoothstep (0.55, 0.95, c[3]) * 1.8 * smoothstep (0.45, 0.75, a[1])
           + (c[0] - 0.5) * 0.25;
}

HeightBounds FathomelWorld::heightBounds (double u, double v) const
{
    HeightBounds bounds { 1e30, 1e30, 1e30, 1e30, -1e30, -1e30, -1e30, -1e30 };
    if (heightMap.empty())
        return bounds;
    const auto i = static_cast<std::int64_t> (std::floor (256.0 * u - 0.5));
    const auto j = static_cast<std::int64_t> (std::floor (256.0 * v - 0.5));
    for (auto r = j - 1; r <= j + 2; ++r)
        for (auto c = i - 1; c <= i + 2; ++c)
        {
            const float* texel = &heightMap[static_cast<std::size_t> (wrapTexel (r) * mapSide + wrapTexel (c)) * 4];
            for (std::size_t ch = 0; ch < 4; ++ch)
            {
                bounds[ch] = std::min (bounds[ch], static_cast<double> (texel[ch]));
                bounds[ch + 4] = std::max (bounds[ch + 4], static_cast<double> (texel[ch]));
            }
        }
    return bounds;
}
} // namespace kestruneamp::fathomel
