#include "editions/b/world/QuorScene.h"
#include "editions/b/world/QuorVector.h"

#include "windscreen/SceneMath.h"

#include <algorithm>
#include <cmath>

// The frame's values: the camera and clocks, the light of a moon circling a gas giant (the Sun and
// its eclipse, the giant's shine, the ground's key, fill and ambient light, the Sun sinking behind
// the terrain and two far ranges), the lava's and the hardware lamps' light, the paterae table, the
// moons, the flash after a bass hit, the snow and the Sun seen from the rover.
namespace kestruneamp::quor
{
namespace ts = kestruneamp::tallowby;

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double moonRadius = 1821600.0;
constexpr double sunAngularRadius = 0.000890117918517108;

double fraction (double v) noexcept
{
    return v - std::floor (v);
}

double luminance (const Vec3& c) noexcept
{
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
}

double giantRadius()
{
    static const double radius = std::asin (0.16953284325349774);
    return radius;
}

// The fill's direction: 30° up, 80° from the giant's azimuth.
const Vec3& fillDirection()
{
    static const Vec3 direction = [] {
        const double a = giantAzimuth() - 1.3962634015954636, up = 0.5235987755982988;
        return Vec3 { ts::sin (a) * std::cos (up), std::sin (up), -ts::cos (a) * std::cos (up) };
    }();
    return direction;
}

// The noise map's channel, bilinear and wrapping, at texture coordinates (u, v).
double noiseSample (const QuorWorld& world, double u, double v, int channel) noexcept
{
    if (world.noiseMap.size() < static_cast<std::size_t> (mapSize * mapSize * 4) || ! std::isfinite (u) || ! std::isfinite (v))
        return 0.0;
    const double p = u * mapSize - 0.5, q = v * mapSize - 0.5;
    const auto wrap = [] (double i) { return static_cast<int> (std::fmod (std::fmod (i, double (mapSize)) + mapSize, double (mapSize))); };
    const double fp = std::floor (p), fq = std::floor (q);
    const int i0 = wrap (fp), i1 = wrap (fp + 1.0), j0 = wrap (fq), j1 = wrap (fq + 1.0);
    const auto texel = [&world, channel] (int i, int j) { return world.noiseMap[static_cast<std::size_t> ((j * mapSize + i) * 4 + channel)] / 255.0; };
    const double wx = p - fp, wz = q - fq;
    const double top = texel (i0, j0) + (texel (i1, j0) - texel (i0, j0)) * wx;
    const double bottom = texel (i0, j1) + (texel (i1, j1) - texel (i0, j1)) * wx;
    return top + (bottom - top) * wz;
}

// The highest elevation of the ground along the Sun's way, as seen from the eye.
double horizonTowards (const QuorWorld& world, double azimuth)
{
    const double wayX = ts::sin (azimuth), wayZ = -ts::cos (azimuth);
    double horizon = -0.0018;
    double d = 20.0;
    for (int i = 0; i < 44; ++i, d *= 1.11)
    {
        const double ground = groundHeight (world, world.cameraX + d * wayX, world.cameraZ + d * wayZ);
        horizon = std::max (horizon, ts::atan ((ground - d * d / (2.0 * moonRadius) - world.eyeHeight) / d));
    }
    struct Range
    {
        double distance, repeats, peak, base, drop;
    };
    constexpr Range ranges[] = { { 6000.0, 3.0, 520.0, 40.0, 9.881422924901186 }, { 14000.0, 2.0, 1600.0, 80.0, 53.79885814668423 } };
    for (int k = 0; k < 2; ++k)
    {
        const Range& range = ranges[k];
        const double u = range.repeats * azimuth / twoPi + 0.37 * k;
        const double s1 = noiseSample (world, u, 0.81 + 0.07 * k, 0);
        const double s2 = noiseSample (world, 4.0 * u, 0.33 + 0.07 * k, 1);
        const double m = smoothstep ((s1 - 0.55) / (0.95 - 0.55));
        const double height = (range.peak * m * m + range.base) * (0.85 + 0.3 * s2);
        horizon = std::max (horizon, ts::atan ((height - world.eyeHeight - range.drop) / range.distance));
    }
    return horizon;
}

void fillGroundLight (SceneValues& v, const SkyState& sky)
{
    const Vec3 sunLight = scaled (v.sunColour, v.sunVisible);
    const Vec3& J = giantFrame().toCentre;
    double j = 0.0, x = 0.0;
    if (sky.separation > giantRadius())
        j = 0.16 * smoothstep (2.0 * (sky.approach - 0.5));
    else
    {
        x = smoothstep (sky.eclipseDepthEased / 0.75);
        j = ts::exp (-1.519825753744413 * x - 1.8325814637483102);
    }
    const double wJ = (1.0 - 0.85 * sky.giantFade) * std::max (j - 0.035, 0.0) + std::min (j, 0.035);
    const double wF = (1.0 - sky.sunLoss) * 0.035 * sky.giantFade;
    const double g = 4.16 / sky.exposureDivisor;
    const Vec3 base { 0.105 * g, 0.09 * g, 0.07 * g };
    Vec3 K = sky.sunDirection;
    if (wJ <= 0.0 && wF <= 0.0)
    {
        v.keyDirection = K;
        v.keyColour = sunLight;
        v.ambientDirection = J;
        v.ambientColour = base;
    }
    else
    {
        const double k = std::max (sky.giantFade, smoothstep (sky.eclipseDepth));
        const Vec3 Dg = normalised (add (sky.sunDirection, scaled (add (J, scaled (sky.sunDirection, -1.0)), k)));
        const double c = 0.85 * (1.0 - x);
        const Vec3 C { 1.0, 0.3 + 0.56 * c, 0.1 + 0.54 * c };
        double YC = luminance (C);
        if (YC == 0.0)
            YC = 1.0;
        const Vec3 giantKey = scaled (C, (wJ / sky.exposureDivisor) * 0.82 / YC / std::max (Dg[1], 0.03));
        const double Es = std::max (sky.sunDirection[1], 0.0) * luminance (sunLight);
        const double Eg = std::max (Dg[1], 0.0) * luminance (giantKey);
        K = normalised (add (scaled (sky.sunDirection, Es + 1e-9), scaled (Dg, Eg)));
        const Vec3 sum = add (sunLight, giantKey);
        v.keyDirection = K;
        v.keyColour = scaled (sum, (Es + Eg) / std::max (luminance (sum) * std::max (K[1], 0.03), 1e-9));
        const Vec3& G = fillDirection();
        const double q = wF / sky.exposureDivisor + 0.18 * wJ / sky.exposureDivisor;
        const Vec3 F = scaled (Vec3 { 0.8967537514198601, 1.0054511758343887, 1.2500203807670778 }, q / (0.35 + 0.65 * std::max (G[1], 0.0)));
        v.ambientDirection = normalised (add (scaled (J, luminance (base) + 1e-9), scaled (G, luminance (F))));
        v.ambientColour = add (F, base);
    }
    v.keyStrength = 1.0;
    double wayLength = std::hypot (K[0], K[2]);
    if (wayLength == 0.0)
        wayLength = 1.0;
    v.terminator = { std::asin (std::clamp (K[1], -1.0, 1.0)), K[0] / wayLength, K[2] / wayLength, 0.0015 };
}

// The glow of a lava lake at an activity level: from 0.12 asleep to 1 well past its wake level.
double lakeGlow (double activity, double wakeLevel) noexcept
{
    return std::clamp (0.12 + 0.88 * smoothstep ((activity - wakeLevel + 0.1) / 0.9), 0.0, 1.0);
}

void fillLavaLights (SceneValues& v, QuorWorld& world)
{
    auto& candidates = world.lightScratch;
    candidates.clear();
    candidates.reserve (world.paterae.size() + world.fountains.size());
    const auto consider = [&candidates, &world] (LavaLightCandidate light) {
        light.distance = std::hypot (light.x - world.cameraX, light.z - world.cameraZ);
        const double u = std::max (0.0, light.distance - light.reach / 2.0) / light.reach;
        light.importance = light.strength / (1.0 + u * u);
        // Stable insertion, strongest first.
        auto at = candidates.end();
        while (at != candidates.begin() && light.importance > (at - 1)->importance)
            --at;
        candidates.insert (at, light);
    };
    for (const auto& p : world.paterae)
    {
        if (! (p.lakeFraction > 0.0) || ! (std::hypot (p.x - world.cameraX, p.z - world.cameraZ) <= 1500.0))
            continue;
        const double b = lakeGlow (world.activityLevel, p.wakeLevel);
        consider ({ p.x, 2.0 + p.plainHeight - p.depth + 0.3 * p.lakeRadius, p.z, 8.0 + 0.95 * p.lakeRadius, 0.7 * b * (0.2 + 0.8 * b), { 1.0, 0.36, 0.09 } });
    }
    for (const auto& f : world.fountains)
    {
        const double s = smoothstep ((world.activityLevel - f.wakeLevel) / 0.2);
        if (! (std::hypot (f.x - world.cameraX, f.z - world.cameraZ) <= 900.0) || ! (s >= 0.02))
            continue;
        consider ({ f.x, f.y + 0.35 * f.height, f.z, 0.8 * f.height + 8.0, 2.2 * s, { 1.0, 0.45, 0.12 } });
    }
    for (const auto& light : candidates)
    {
        if (v.lavaLightCount >= maxLavaLights)
            break;
        if (! (light.strength > 0.01 && light.distance < 6.0 * light.reach))
            continue;
        const auto i = static_cast<std::size_t> (v.lavaLightCount++);
        v.lavaLights[i] = { static_cast<float> (light.x - v.origin[0]), static_cast<float> (light.y), static_cast<float> (light.z - v.origin[1]), static_cast<float> (light.reach) };
        v.lavaLightColours[i] = { static_cast<float> (light.colour[0]), static_cast<float> (light.colour[1]), static_cast<float> (light.colour[2]), static_cast<float> (light.strength) };
    }
    v.lavaAmbient = {};
    for (std::size_t i = 0; i < std::min<std::size_t> (4, candidates.size()); ++i)
        v.lavaAmbient = add (v.lavaAmbient, scaled (candidates[i].colour, 0.5 * candidates[i].importance));
}

void fillLamps (SceneValues& v, const QuorWorld& world)
{
    for (auto& lamp : v.lamps)
        lamp = { 0.0f, -1000000.0f, 0.0f, 1.0f };
    v.lampBox = { 1e9, 1e9, -1e9, -1e9 };
    v.lampCount = 0;
    v.lampColour = scaled (Vec3 { 1.1, 0.924, 0.682 }, world.darkness);
    if (! (world.darkness > 0.02))
        return;
    // The nearest six pieces ahead, nearest first (equal distances in list order).
    struct Nearest
    {
        const HardwarePlacement* piece;
        double distance;
    };
    std::array<Nearest, maxLamps> nearest {};
    int found = 0;
    const double forwardX = ts::sin (world.heading), forwardZ = -ts::cos (world.heading);
    for (const auto& pieces : world.hardwareByKind)
        for (const auto& p : pieces)
        {
            const double d = std::hypot (p.x - world.cameraX, p.z - world.cameraZ);
            if (! (d > 12.0 && d < 450.0) || ! ((p.x - world.cameraX) * forwardX + (p.z - world.cameraZ) * forwardZ > 0.3 * d))
                continue;
            int at = found;
            while (at > 0 && d < nearest[static_cast<std::size_t> (at - 1)].distance)
                --at;
            if (at >= maxLamps)
                continue;
            for (int i = std::min (found, maxLamps - 1); i > at; --i)
                nearest[static_cast<std::size_t> (i)] = nearest[static_cast<std::size_t> (i - 1)];
            nearest[static_cast<std::size_t> (at)] = { &p, d };
            found = std::min (found + 1, maxLamps);
        }
    for (int i = 0; i < found; ++i)
    {
        const HardwarePlacement& p = *nearest[static_cast<std::size_t> (i)].piece;
        const double d = nearest[static_cast<std::size_t> (i)].distance;
        const double kindSize = p.kind >= 0 && p.kind < hardwareKinds ? kindLampSize[static_cast<std::size_t> (p.kind)] : kindLampSize[0];
        const double L = (p.scale == 0.0 ? 1.0 : p.scale) * kindSize;
        const double toward = 0.3 * L / std::max (d, 1.0);
        const double x = p.x + (world.cameraX - p.x) * toward - v.origin[0];
        const double z = p.z + (world.cameraZ - p.z) * toward - v.origin[1];
        v.lamps[static_cast<std::size_t> (i)] = { static_cast<float> (x), static_cast<float> (p.y + 0.9 * L), static_cast<float> (z), static_cast<float> (L) };
        v.lampBox = { std::min (v.lampBox[0], x - 2.5 * L), std::min (v.lampBox[1], z - 2.5 * L), std::max (v.lampBox[2], x + 2.5 * L), std::max (v.lampBox[3], z + 2.5 * L) };
    }
    v.lampCount = found;
}
} // namespace

void fillCameraAndLight (SceneValues& v, const QuorWorld& world)
{
    const double ox = std::floor (world.cameraX), oz = std::floor (world.cameraZ);
    v.origin = { ox, oz };
    v.cameraFraction = { static_cast<float> (world.cameraX - ox), static_cast<float> (world.cameraZ - oz) };
    v.cameraRelative = { static_cast<float> (world.cameraX - ox), static_cast<float> (world.eyeHeight), static_cast<float> (world.cameraZ - oz) };
    v.layerOffsets = { Double2 { fraction (ox / 2400.0), fraction (oz / 2400.0) }, Double2 { fraction (ox / 300.0) + 0.37, fraction (oz / 300.0) + 0.61 },
                       Double2 { fraction (ox / 48.0) + 0.71, fraction (oz / 48.0) + 0.13 } };
    v.forward = { ts::sin (world.heading), -ts::cos (world.heading) };
    v.time = std::fmod (world.clock, 100000.0);
    v.hitAge = std::isnan (world.hitAge) ? world.hitAge : std::min (world.hitAge, 10000.0);
    v.giantTime = std::fmod (0.5 * world.clock, 1000000.0);

    const SkyState& sky = world.sky;
    v.sunDirection = sky.sunDirection;
    v.sunColour = scaled (sky.sunColour, sky.sunStrength * 2.1);
    v.giantSunlitColour = { 2.1, 2.0475, 1.974 };
    const double g = 4.16 / sky.exposureDivisor, e = sky.eclipseGlow;
    v.giantShine = { 0.105 * g + 2.1 * e, 0.09 * g + 0.63 * e, 0.07 * g + 0.231 * e };
    v.airglow = scaled (Vec3 { 0.01, 0.0035, 0.003 }, sky.air);
    v.sunVisible = sky.sunShare * sky.sunGate;
    v.dark = sky.darkness;
    v.air = sky.air;
    v.flat = sky.approach * sky.approach;
    v.exposureDivisor = sky.exposureDivisor;
    v.giantExposure = std::pow (sky.exposureDivisor, -0.7);
    v.separation = sky.separation;

    fillGroundLight (v, sky);

    Double2 up { 1.0, 1.0 };
    if (! (sky.sunAltitude > 0.1))
    {
        const double delta = sky.sunAltitude - horizonTowards (world, sky.sunAzimuth) + sunAngularRadius;
        up = { smoothstep (delta / 0.001780235837034216), smoothstep (delta / 0.00614355896702004) };
    }
    v.sunUp = { up[0] * v.sunVisible, up[1] * v.sunVisible, sky.sunGate * up[1] };
    const double keyUp = std::max (v.keyDirection[1], 0.0);
    const Vec3 lit = add (add (v.airglow, scaled (v.keyColour, 0.9 * v.keyStrength * keyUp)), scaled (v.ambientColour, 0.6));
    v.farColour = times (Vec3 { 0.8, 0.7, 0.32 }, lit);
}

void fillLavaLightsAndLamps (SceneValues& values, QuorWorld& world)
{
    fillLavaLights (values, world);
    fillLamps (values, world);
}

void fillPaterae (SceneValues& v, const QuorWorld& world) noexcept
{
    const std::size_t n = std::min<std::size_t> (world.paterae.size(), maxPaterae);
    for (std::size_t i = 0; i < n; ++i)
    {
        const Patera& p = world.paterae[i];
        const double glow = p.lakeFraction > 0.0 ? lakeGlow (world.activityLevel, p.wakeLevel) : 0.0;
        v.calderaA[i] = { static_cast<float> (p.x - v.origin[0]), static_cast<float> (p.z - v.origin[1]), static_cast<float> (p.floorRadius), static_cast<float> (p.wallWidth) };
        v.calderaB[i] = { static_cast<float> (p.depth), static_cast<float> (p.rimHeight), static_cast<float> (p.outerRadius), static_cast<float> (p.plainHeight) };
        v.calderaC[i] = { static_cast<float> (p.lakeRadius), static_cast<float> (glow), 0.0f, 0.0f };
    }
    v.calderaCount = static_cast<std::int32_t> (n);
}

void fillMoonsGlowAndTravel (SceneValues& v, const QuorWorld& world) noexcept
{
    const auto& two = moons();
    for (std::size_t i = 0; i < two.size(); ++i)
    {
        const Moon& m = two[i];
        v.moons[i] = { static_cast<float> (m.direction[0]), static_cast<float> (m.direction[1]), static_cast<float> (m.direction[2]), static_cast<float> (std::sin (m.angularRadius)) };
        v.moonColours[i] = { static_cast<float> (m.colour[0]), static_cast<float> (m.colour[1]), static_cast<float> (m.colour[2]) };
    }
    const double age = v.hitAge, strength = world.hitStrength;
    double glow = 0.0;
    if (strength > 0.0 && age > -0.05 && age < 9.0)
    {
        const double a = std::max (age, 0.0);
        glow = (0.7 * ts::exp (-a / 1.5) + 1.6 * ts::exp (-4.0 * a)) * strength * smoothstep ((age + 0.05) / 0.07);
    }
    v.aurora = glow;
    v.flux = 0.8 * glow;
    v.snow = 0.015 + 0.985 * world.smoothedSnow * world.smoothedSnow;
    v.travel = std::fmod (world.travel, 10000.0);
    v.speed = world.speed;
}

void fillSunInView (SceneValues& v, const QuorWorld& world) noexcept
{
    const Vec3& S = world.sky.sunDirection;
    const double ch = ts::cos (world.heading), sh = ts::sin (world.heading);
    const double cp = ts::cos (world.pitch), sp = ts::sin (world.pitch);
    v.sunInView = { S[0] * ch + S[2] * sh, S[1] * cp - S[0] * sh * sp + S[2] * ch * sp, -(S[0] * sh * cp + S[1] * sp - S[2] * ch * cp) };
}
} // namespace kestruneamp::quor
