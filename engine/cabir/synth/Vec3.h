#pragma once

#include <cmath>

namespace cabir::synth
{
// A point or direction of the cabinet's space, metres: the baffle is the plane z = 0, x to the
// right, y up, z from the baffle toward the microphone.
struct Vec3
{
    double x = 0.0, y = 0.0, z = 0.0;

    friend Vec3 operator- (const Vec3& a, const Vec3& b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
    friend double dot (const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    friend double length (const Vec3& a) { return std::sqrt (dot (a, a)); }
};
} // namespace cabir::synth
