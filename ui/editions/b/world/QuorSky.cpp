#include "editions/b/world/QuorSky.h"

#include "editions/b/world/QuorTerrain.h"
#include "editions/b/world/QuorVector.h"
#include "windscreen/SceneMath.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::quor
{
namespace ts = kestruneamp::tallowby;

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double sunRadius = 0.0010681415022205296;
constexpr double deg4 = 0.06981317007977318;
constexpr double deg4point6 = 0.08028514559173916;
constexpr double deg40 = 0.6981317007977318;

double smin (double a, double b, double k) noexcept
{
    const double h = std::max (k - std::abs (a - b), 0.0) / k;
    return std::min (a, b) - k * h * h / 4.0;
}

double smax (double a, double b, double k) noexcept
{
    const double h = std::max (k - std::abs (a - b), 0.0) / k;
    return std::max (a, b) + k * h * h / 4.0;
}

// The altitude the drive asks for: 11° below the horizon at 0, on it at 0.35, 17° above at 1,
// leaving the horizon at 40° per unit of drive and flattening at both ends.
double rawAltitudeOf (double drive) noexcept
{
    const double u = 0.65 - clampKeep (1.0 - drive, 0.0, 1.0);
    const bool above = u >= 0.0;
    const double w = above ? 0.29670597283903605 : 0.19198621771937624;
    const double n = above ? 0.65 : 0.35;
    const double o = std::abs (u) / n;
    const double y = deg40 * n / w;
    const double sign = u > 0.0 ? 1.0 : (u < 0.0 ? -1.0 : 0.0);
    return sign * w * ((3.0 - 2.0 * y) * o * o + y * o + (y - 2.0) * o * o * o);
}

// The Sun's distance from the giant's centre that the blend asks for: 4.6° behind the limb at 0,
// on the limb at 0.06, 40° at 0.35, π at 1, in three pieces of equal value and slope.
double separationOf (double blend) noexcept
{
    const double m = clampKeep (blend, 0.0, 1.0);
    const double rj = giantAngularRadius();
    const double s1 = 1.3380857598623195;
    const double o2 = 2.0 * (deg40 - rj) / 0.29 - s1;
    if (m <= 0.06)
        return rj - deg4point6 + s1 * m;
    if (m <= 0.35)
    {
        const double r = m - 0.06;
        return rj + s1 * r + 0.5 * r * r * (o2 - s1) / 0.29;
    }
    const double r = m - 0.35;
    return deg40 + o2 * r + 0.5 * r * r * (7.518341393206342 - 2.0 * o2) / 0.65;
}

Vec3 sunColourOf (double a) noexcept
{
    if (a < 0.35)
    {
        const double l = smoothstep (a / 0.2), o = smoothstep (a / 0.35);
        const double g0 = 0.975 - 0.035 * l, b0 = 0.94 - 0.09 * l;
        return { 1.0, g0 + (0.84 - g0) * o, b0 + (0.56 - b0) * o };
    }
    if (a < 0.65)
    {
        const double s = smoothstep ((a - 0.35) / 0.3);
        return { 1.0, 0.84 - 0.24 * s, 0.56 - 0.29 * s };
    }
    const double s = smoothstep ((a - 0.65) / 0.35);
    return { 1.0, 0.6 - 0.27 * s, 0.27 - 0.15 * s };
}
} // namespace

Vec3 skyDirection (double azimuth, double elevation) noexcept
{
    const double ce = ts::cos (elevation);
    return { ts::sin (azimuth) * ce, ts::sin (elevation), -ts::cos (azimuth) * ce };
}

double giantAngularRadius()
{
    static const double radius = std::asin (0.16953284325349774);
    return radius;
}

double giantAzimuth()
{
    static const double azimuth = [] {
        const Vec2 t = loopTangentAtAngle (loopAngleAt (160.0));
        return ts::atan2 (t.x, -t.z) + 0.10471975511965978;
    }();
    return azimuth;
}

const GiantFrame& giantFrame()
{
    static const GiantFrame frame = [] {
        const double a = giantAzimuth();
        const Vec3 j { giantCosineElevation * ts::sin (a), giantSineElevation, -giantCosineElevation * ts::cos (a) };
        const Vec3 e = normalised (cross (j, { 0.0, 1.0, 0.0 }));
        const Vec3 u = normalised (cross (e, j));
        const Vec3 axis = normalised ({ 0.996 * u[0] + 0.07 * e[0] - 0.05 * j[0],
                                        0.996 * u[1] + 0.07 * e[1] - 0.05 * j[1],
                                        0.996 * u[2] + 0.07 * e[2] - 0.05 * j[2] });
        return GiantFrame { j, e, u, axis };
    }();
    return frame;
}

const std::array<Moon, 2>& moons()
{
    static const std::array<Moon, 2> list = [] {
        const double a = giantAzimuth();
        return std::array<Moon, 2> { Moon { "Europa", skyDirection (a + 0.4363323129985824, 0.16406094968746698), 0.003926990816987242, { 0.86, 0.80, 0.70 } },
                                     Moon { "Ganymede", skyDirection (a - 0.5759586531581288, 0.14311699866353503), 0.00471238898038469, { 0.58, 0.54, 0.50 } } };
    }();
    return list;
}

const MilkyWayFrame& milkyWayFrame()
{
    // The band crosses the horizon at 111.6° and climbs at 58° to it.
    static const MilkyWayFrame frame = [] {
        const double a = 1.9477874452256718;
        const double b = 1.0122909661567112;
        const Vec3 along { ts::sin (a), 0.0, -ts::cos (a) };
        const Vec3 climb = normalised ({ ts::cos (a) * ts::cos (b), ts::sin (b), ts::sin (a) * ts::cos (b) });
        return MilkyWayFrame { along, climb, normalised (cross (along, climb)) };
    }();
    return frame;
}

SkyState skyState (double drive, double blend)
{
    SkyState s;
    const double rj = giantAngularRadius();
    const double g = giantElevation;
    s.rawAltitude = rawAltitudeOf (drive);
    const double c = separationOf (blend);
    s.separation = clampKeep (smin (c, pi - std::abs (g + s.rawAltitude), 0.3490658503988659), 0.0, pi);
    const double corner = 0.05235987755982989;
    s.sunAltitude = std::min (g + s.separation, smax (smin (s.rawAltitude, g + s.separation, corner), g - s.separation, corner));
    const double cosine = (ts::cos (s.separation) - giantSineElevation * ts::sin (s.sunAltitude))
                          / std::max (giantCosineElevation * ts::cos (s.sunAltitude), 1e-9);
    s.sunAzimuth = giantAzimuth() - std::acos (std::clamp (cosine, -1.0, 1.0));
    s.sunDirection = skyDirection (s.sunAzimuth, s.sunAltitude);

    s.sunShare = smoothstep ((s.separation - (rj - sunRadius)) / (2.0 * sunRadius));
    const double a = clampKeep (1.0 - (s.separation - rj) / deg4, 0.0, 1.0);
    s.sunColour = sunColourOf (a);
    s.sunStrength = 1.0 - 0.95 * std::pow (a, 1.8);
    s.approachSquared = a * a;
    s.approach = a;

    s.eclipseDepth = clampKeep ((rj - s.separation) / deg4point6, 0.0, 1.0);
    s.eclipseDepthEased = std::pow (s.eclipseDepth, 1.1764705882352942);
    const double q = 0.4 * s.eclipseDepthEased;
    s.airRamp = smoothstep (q / 0.32);
    s.exposureRamp = smoothstep (q / 0.35);
    s.eclipseGlow = (1.0 - smoothstep (q / 0.3)) * 0.05 * (1.0 - s.sunShare);
    s.sunLoss = std::max (1.0 - s.sunShare, 0.6 * smoothstep ((a - 0.4) / 0.6));

    s.sunGate = smoothstep ((s.rawAltitude + 0.06283185307179587) / 0.0174532925199433);
    s.giantFade = 1.0 - smoothstep ((s.rawAltitude + deg4) / 0.19198621771937624);
    const double k = 1.0 - smoothstep ((s.rawAltitude + 0.19198621771937624) / 0.3141592653589793);
    s.darkness = std::max (s.sunLoss, s.giantFade);
    s.air = std::max (s.airRamp, k);
    s.exposureDivisor = 1.0 + 0.6 * std::max (s.exposureRamp, k);
    s.dashboardDaylight = clampKeep (s.sunGate * s.sunStrength * s.sunShare * smoothstep ((s.sunAltitude + 0.003490658503988659) / 0.09075712110370514), 0.0, 1.0);
    return s;
}
} // namespace kestruneamp::quor
