#pragma once

#include <array>

// The sky of edition B's moon: a gas giant low over the road, two further moons beside it and the
// Sun that the drive and blend knobs move from night to a low day and from an eclipse behind the
// giant to the far side of the sky. The fixed frames are made once per process (thread-safe).
namespace kestruneamp::quor
{
using Vec3 = std::array<double, 3>;

// What the sky looks like for one pair of smoothed knob values.
struct SkyState
{
    double separation = 0.0; // of the Sun from the giant's centre (rad)
    double sunShare = 0.0;   // share of the Sun's disc not hidden
    Vec3 sunColour {};
    double sunStrength = 0.0;
    double approachSquared = 0.0;
    double approach = 0.0; // 0 from 4° outside the limb, 1 at or behind it
    double eclipseGlow = 0.0;
    double eclipseDepth = 0.0;
    double eclipseDepthEased = 0.0;
    double airRamp = 0.0;
    double exposureRamp = 0.0;
    double sunLoss = 0.0;
    Vec3 sunDirection {};
    double sunAltitude = 0.0;
    double sunAzimuth = 0.0;
    double rawAltitude = 0.0; // what the drive asks for, before it is fitted to the separation
    double sunGate = 0.0;
    double giantFade = 0.0;
    double darkness = 0.0;
    double air = 0.0;
    double exposureDivisor = 1.0;
    double dashboardDaylight = 0.0;
};

// The world's start value: all zero but the exposure divisor.
constexpr SkyState startSky() noexcept
{
    return {};
}

struct GiantFrame
{
    Vec3 toCentre; // J
    Vec3 right;    // E
    Vec3 up;       // U
    Vec3 axis;     // A
};

// The Milky Way's band on the sky: a way along it at the horizon (H), the way it climbs (T) and
// its pole (N).
struct MilkyWayFrame
{
    Vec3 along;
    Vec3 climb;
    Vec3 pole;
};

struct Moon
{
    const char* name;
    Vec3 direction;
    double angularRadius;
    Vec3 colour;
};

inline constexpr double giantSineElevation = 0.18223552549214747;
inline constexpr double giantCosineElevation = 0.9832549075639546;
inline constexpr double giantElevation = 0.1832595714594046;

Vec3 skyDirection (double azimuth, double elevation) noexcept;
double giantAngularRadius();
double giantAzimuth();
const GiantFrame& giantFrame();
const std::array<Moon, 2>& moons();
const MilkyWayFrame& milkyWayFrame();
SkyState skyState (double drive, double blend);
} // namespace kestruneamp::quor
