#pragma once

#include "editions/b/world/QuorSky.h"

#include <array>
#include <cstdint>

// The two shadow cascades of edition B's world on the CPU: fitting a box of the ground into the
// light's view, the view-projection and lookup matrices of a fit, and when each cascade is due to
// be drawn again. No GL call.
namespace kestruneamp::quor
{
struct CascadeFit
{
    Vec3 right {}, up {}, toLight {}; // R, U, D
    double centreRight = 0.0, centreUp = 0.0, centreDepth = 0.0;
    double halfRight = 0.0, halfUp = 0.0, depthHalfRange = 0.0;
    std::int32_t resolution = 0;
    bool valid = false;
};

struct Cascade
{
    std::array<float, 16> viewProjection {}; // column-major
    std::array<float, 16> lookup {};         // into the unit cube
    double texelSize = 0.0;
    double depthHalfRange = 0.0;
    CascadeFit fit;
};

// The box of ground a cascade covers, in world metres.
struct CascadeBox
{
    double centreX = 0.0, centreZ = 0.0, halfSize = 0.0, lowest = 0.0, highest = 0.0;
};

// A new fit of the box for the light way D (unit, toward the light) at N texels a side. A light
// exactly overhead leaves the right axis of `previous` in place (when it has one), else (1, 0, 0).
CascadeFit fitBox (const Vec3& toLight, int resolution, const CascadeBox& box, const CascadeFit& previous) noexcept;

// The cascade's matrices for points relative to the camera cell, its texel size and depth range.
void cascadeMatrices (Cascade& cascade, const CascadeFit& fit, double cellX, double cellZ) noexcept;

// The cached fit when it is valid, else a new one of the box; then the matrices.
void fitCascade (Cascade& cascade, const Vec3& toLight, int resolution, const CascadeFit& cached, const CascadeBox& box, double cellX,
                 double cellZ) noexcept;

// Whether the frame casts shadows: both maps complete and the key light's colour brighter than a
// luminance of 0.0001.
bool castsShadows (const Vec3& keyColour, bool nearComplete, bool farComplete) noexcept;

// When the two cascades are drawn: the counters of frames since each was drawn, their cached fits
// and the light at the far cascade's last drawing. Everything starts (and is reset on a GL release)
// so that the first shadowed frame draws both.
struct CascadeSchedule
{
    std::int32_t nearFrames = 99, farFrames = 99;
    CascadeFit nearFit, farFit;
    Vec3 lastLight {};
    bool farDrawn = false;

    struct Due
    {
        bool near = false, far = false;
    };

    // Whether each is due this frame for the light way D.
    Due due (const Vec3& toLight) const noexcept;
    // A shadowed frame's bookkeeping: a drawn cascade keeps its fit and restarts its counter (the far
    // one also keeps the light), one not drawn counts the frame.
    void advance (const Due& due, const CascadeFit& nearDrawn, const CascadeFit& farDrawnFit, const Vec3& toLight) noexcept;
    void reset() noexcept { *this = CascadeSchedule {}; }
};
} // namespace kestruneamp::quor
