// The software view's world: the generator, the maps, the ridge profiles and the palette.
#include "windscreen/SceneClock.h"
#include "windscreen/SoftwareView.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::tallowby
{
namespace
{
struct Ramp
{
    float base[3];
    float delta[3];
};

// One look's colours: the sky and haze gradient (0 .. 63), the clouds (64 .. 95), the horizon fill
// (97), the terrain in two segments (98 .. 161), the near ridge (162 .. 193) and the far ridge
// (194 .. 225).
struct Look
{
    Ramp sky;
    Ramp clouds;
    std::uint8_t horizon[3];
    int terrainSplit; // the first terrain entry of the second segment
    Ramp terrainLow;
    Ramp terrainHigh;
    Ramp nearRidge;
    Ramp farRidge;
};

constexpr Look walkerLook {
    { { 0.127742f, 0.200645f, 0.205484f }, { 0.172258f, -0.0806452f, -0.0454839f } },
    { { 0.10f, 0.05f, 0.20f }, { 0.32f, 0.09f, -0.06f } },
    { 77, 31, 41 },
    32,
    { { 0.04f, 0.02f, 0.06f }, { 0.08f, 0.08f, 0.07f } },
    { { 0.12f, 0.10f, 0.13f }, { 0.04f, 0.52f, 0.39f } },
    { { 0.03f, 0.02f, 0.05f }, { 0.11f, 0.06f, 0.11f } },
    { { 0.16f, 0.07f, 0.14f }, { 0.10f, 0.04f, 0.02f } },
};

constexpr Look seaFloorLook {
    { { 0.478065f, 0.394194f, 0.574194f }, { -0.418065f, 0.00580645f, -0.134194f } },
    { { 0.30f, 0.62f, 0.62f }, { -0.24f, -0.26f, -0.22f } },
    { 15, 102, 112 },
    32,
    { { 0.10f, 0.07f, 0.16f }, { 0.32f, 0.27f, 0.36f } },
    { { 0.42f, 0.34f, 0.52f }, { 0.30f, 0.28f, 0.28f } },
    { { 0.03f, 0.08f, 0.10f }, { 0.07f, 0.12f, 0.14f } },
    { { 0.05f, 0.26f, 0.30f }, { 0.03f, 0.07f, 0.07f } },
};

constexpr Look defaultLook {
    { { 0.577692f, 0.344103f, 0.189744f }, { 0.192308f, 0.185897f, 0.160256f } },
    { { 0.68f, 0.48f, 0.35f }, { 0.13f, 0.10f, 0.05f } },
    { 196, 135, 89 },
    24,
    { { 0.17f, 0.08f, 0.03f }, { 0.30f, 0.16f, 0.07f } },
    { { 0.47f, 0.24f, 0.10f }, { 0.30f, 0.29f, 0.25f } },
    { { 0.34f, 0.20f, 0.12f }, { 0.46f, 0.32f, 0.20f } },
    { { 0.62f, 0.43f, 0.30f }, { 0.18f, 0.17f, 0.14f } },
};

juce::uint32 opaque (int r, int g, int b) noexcept
{
    return 0xff000000u | (static_cast<juce::uint32> (r) << 16) | (static_cast<juce::uint32> (g) << 8) | static_cast<juce::uint32> (b);
}

// A ramp entry at t: each component base + t x delta, clamped to 0 .. 1, to the nearest of 0 .. 255.
juce::uint32 rampAt (const Ramp& ramp, float t) noexcept
{
    int c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = static_cast<int> (std::lround (std::clamp (ramp.base[k] + t * ramp.delta[k], 0.0f, 1.0f) * 255.0f));
    return opaque (c[0], c[1], c[2]);
}

void fillRamp (std::array<juce::uint32, 256>& palette, int first, int count, const Ramp& ramp, float divisor)
{
    for (int i = 0; i < count; ++i)
        palette[static_cast<std::size_t> (first + i)] = rampAt (ramp, static_cast<float> (i) / divisor);
}

// A wrapping one-dimensional midpoint displacement over the profile, amplitude `first` at spacing
// 256 and multiplied by `factor` per level, then normalised by its own range and shaped into a
// range of hills: rising from the threshold with exponent 1.3 to the peak height (a fraction of
// the frame height).
void makeProfile (std::array<float, 1024>& profile, std::uint32_t& state, double first, double factor, double threshold, double peak)
{
    const auto u = [&state] {
        state = SoftwareView::next (state);
        return static_cast<double> (state) / 53125.0 - 0.5;
    };
    profile[0] = 0.0f;
    profile[512] = static_cast<float> (u());
    double amplitude = first;
    for (int spacing = 256; spacing >= 1; spacing /= 2, amplitude *= factor)
        for (int i = spacing; i < 1024; i += 2 * spacing)
            profile[static_cast<std::size_t> (i)] = static_cast<float> ((static_cast<double> (profile[static_cast<std::size_t> (i - spacing)])
                                                                         + static_cast<double> (profile[static_cast<std::size_t> ((i + spacing) & 1023)]))
                                                                            / 2.0
                                                                        + u() * amplitude);

    const auto [low, high] = std::minmax_element (profile.begin(), profile.end());
    const double minimum = *low, range = std::max (static_cast<double> (*high) - minimum, 1e-6);
    for (auto& p : profile)
    {
        const double n = (p - minimum) / range;
        p = n > threshold ? static_cast<float> (std::pow ((n - threshold) / (1.0 - threshold), 1.3) * peak) : 0.0f;
    }
}
} // namespace

SoftwareView::SoftwareView (Clock clockToUse, SeedSource seed)
    : clock (clockToUse ? std::move (clockToUse) : Clock (monotonicSeconds)),
      seedSource (seed ? std::move (seed) : SeedSource ([] { return seedAt (static_cast<double> (juce::Time::currentTimeMillis()) / 1000.0); }))
{
}

std::uint32_t SoftwareView::next (std::uint32_t state) noexcept
{
    return (state * 171u + 11213u) % 53125u;
}

std::uint32_t SoftwareView::seedAt (double secondsSinceEpoch) noexcept
{
    const double sinceMidnight = std::fmod (secondsSinceEpoch, 86400.0);
    return static_cast<std::uint32_t> (sinceMidnight * 1193180.0 / 65536.0) & 0x7fffu;
}

void SoftwareView::subdivideMap (std::uint8_t* map, int x, int y, int size, std::uint32_t& state) noexcept
{
    const int h = size / 2;
    const int x2 = (x + size) & 255, y2 = (y + size) & 255, xm = (x + h) & 255, ym = (y + h) & 255;
    const auto at = [map] (int px, int py) -> std::uint8_t& { return map[(py & 255) * 256 + (px & 255)]; };
    // One new point: the mean plus a displacement that grows with the square's size.
    const auto place = [&] (int px, int py, int mean) {
        state = next (state);
        const auto shifted = ((state + 2070590u) * static_cast<std::uint32_t> (h)) >> 13;
        const int d = static_cast<std::int8_t> (static_cast<std::uint8_t> (shifted & 0xffu));
        at (px, py) = static_cast<std::uint8_t> (std::clamp (mean + d, 0, 254));
    };

    if (at (xm, y) == 255)
        place (xm, y, (at (x, y) + at (x2, y)) / 2);
    if (at (x2, ym) == 255)
        place (x2, ym, (at (x2, y) + at (x2, y2)) / 2);
    if (at (xm, y2) == 255)
        place (xm, y2, (at (x2, y2) + at (x, y2)) / 2);
    if (at (x, ym) == 255)
        place (x, ym, (at (x, y2) + at (x, y)) / 2);
    place (xm, ym, (at (x, y) + at (x2, y) + at (x2, y2) + at (x, y2)) / 4);

    if (h == 1)
        return;
    subdivideMap (map, x, y, h, state);
    subdivideMap (map, xm, y, h, state);
    subdivideMap (map, xm, ym, h, state);
    subdivideMap (map, x, ym, h, state);
}

void SoftwareView::makeWorld (int sceneLook)
{
    const std::uint32_t seed0 = seedSource();
    look = (sceneLook == 3 || sceneLook == 4) ? sceneLook : 0;
    makePalette();
    skyIndex = 97;

    // The cloud ceiling: palette 64 .. 95.
    const std::uint32_t s1 = next (seed0);
    clouds.fill (255);
    clouds[0] = 0;
    clouds[128] = 254;
    clouds[128 * 256] = 254;
    clouds[128 * 256 + 128] = 0;
    auto state = s1;
    subdivideMap (clouds.data(), 0, 0, 256, state);
    for (auto& b : clouds)
        b = static_cast<std::uint8_t> (64 + b / 8);

    const std::uint32_t s2 = next (s1);
    heights.fill (255);
    heights[0] = 128;
    state = s2;
    subdivideMap (heights.data(), 0, 0, 256, state);

    // Smoothed in place (the neighbour one row and one cell up is already smoothed), then flattened
    // towards the middle height.
    for (int k = 0; k < 65536; ++k)
    {
        const int sum = heights[static_cast<std::size_t> (k)] + heights[static_cast<std::size_t> ((k + 4) & 65535)]
                        + heights[static_cast<std::size_t> ((k + 514) & 65535)] + heights[static_cast<std::size_t> ((k - 257) & 65535)];
        heights[static_cast<std::size_t> (k)] = static_cast<std::uint8_t> (sum / 4);
    }
    for (auto& h : heights)
        h = static_cast<std::uint8_t> (128 + (h - 128) / 4);

    // Light from one side along the rows: 0 .. 63.
    for (int k = 0; k < 65536; ++k)
    {
        const int slope = 2 * (heights[static_cast<std::size_t> (k)] - heights[static_cast<std::size_t> ((k + 3) & 65535)]);
        shades[static_cast<std::size_t> (k)] = static_cast<std::uint8_t> (std::clamp (slope, -32, 31) + 32);
    }

    makeRidges (s2 ^ 0x5a5au);
    worldMade = true;
    lastTick = clock();
}

void SoftwareView::makeRidges (std::uint32_t seed)
{
    auto state = seed;
    makeProfile (ridgeNear, state, 0.5, 0.5, 0.36, 0.4);
    makeProfile (ridgeFar, state, 0.52, 0.52, 0.32, 0.12);
}

void SoftwareView::makePalette()
{
    const Look& l = look == 3 ? walkerLook : look == 4 ? seaFloorLook
                                                       : defaultLook;
    colours.fill (opaque (0, 0, 0));
    colours[96] = opaque (255, 255, 255);

    for (int i = 0; i < 64; ++i)
    {
        const float u = std::clamp (static_cast<float> (i - 18) / 22.0f, 0.0f, 1.0f);
        colours[static_cast<std::size_t> (i)] = rampAt (l.sky, u * u * (3.0f - 2.0f * u));
    }
    fillRamp (colours, 64, 32, l.clouds, 31.0f);
    colours[97] = opaque (l.horizon[0], l.horizon[1], l.horizon[2]);
    fillRamp (colours, 98, l.terrainSplit, l.terrainLow, static_cast<float> (l.terrainSplit));
    fillRamp (colours, 98 + l.terrainSplit, 64 - l.terrainSplit, l.terrainHigh, static_cast<float> (63 - l.terrainSplit));
    fillRamp (colours, 162, 32, l.nearRidge, 31.0f);
    fillRamp (colours, 194, 32, l.farRidge, 31.0f);
}
} // namespace kestruneamp::tallowby
