#pragma once

#include "editions/d/walker/WalkerWorld.h"

#include <array>

namespace kestruneamp::cindral
{
// The cockpit's camera for one frame: heading, the terrain's and the gait's pitch and the roll of
// the walker; the eye stands at (0, eye height, 0), since everything sent to the shaders is
// relative to the eye's x and z. The lens is shifted so that a level horizon sits at normalised
// device y = 1 - 2 x horizon placement. Matrices are column-major, as GL takes them.
struct WalkerCamera
{
    std::array<float, 16> view {};
    std::array<float, 16> projection {};
    std::array<float, 16> viewProjection {};
    std::array<float, 3> forward {}, right {}, up {};
    float tanX = 1.0f, tanY = 1.0f; // tangents of the half angles
    float shear = 0.0f;             // the horizon's normalised device y

    static WalkerCamera of (const WalkerWorld& world, int width, int height, float horizonPlacement);
};

// The column-major product a x b.
std::array<float, 16> multiply (const std::array<float, 16>& a, const std::array<float, 16>& b);
} // namespace kestruneamp::cindral
