#pragma once

#include <cmath>

namespace kestruneamp
{
// One step of the damped springs that animate the editors' levers, keys, rings and glows:
// semi-implicit (the new velocity moves the position). A spring within 1e-4 of its target and
// slower than 0.001 per second has come to rest: it is put exactly on the target with no velocity
// and the step answers true, so its owner can stop its timer.
inline bool stepSpring (float& position, float& velocity, float target, float stiffness, float damping, float dt) noexcept
{
    velocity += ((target - position) * stiffness - damping * velocity) * dt;
    position += velocity * dt;
    if (std::abs (target - position) < 1.0e-4f && std::abs (velocity) < 0.001f)
    {
        position = target;
        velocity = 0.0f;
        return true;
    }
    return false;
}

// A spring with its own constants, for widgets that animate several things at once.
struct Spring
{
    float position = 0.0f;
    float target = 0.0f;
    float velocity = 0.0f;
    float stiffness = 0.0f;
    float damping = 0.0f;

    bool step (float dt) noexcept { return stepSpring (position, velocity, target, stiffness, damping, dt); }
};
} // namespace kestruneamp
