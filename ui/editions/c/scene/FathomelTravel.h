#pragma once

#include "editions/c/scene/FathomelWorld.h"

// The sea floor's cruise: the craft glides a little above the floor, follows its rise and fall,
// meanders by itself, turns harder when steered, goes faster in higher gears and stops while
// parked; a sudden rise of the bass is an attack the renderer flashes; every minute or so a larger
// visitor swims past. This is the scene drive's travel half: the drive forwards its inputs and its
// advance, pose and placeAt here. GL thread (the drive's), or one thread in tests; no locks, and
// `advance` allocates nothing.
namespace kestruneamp::fathomel
{
class FathomelTravel
{
public:
    static constexpr int gears = 3;

    explicit FathomelTravel (FathomelWorld& world) noexcept;

    // Clamped to 1 .. 3; the speed eases to the new gear in advance.
    void setGear (int gear) noexcept;
    void setParked (bool parked) noexcept;
    // -1 .. 1, positive turns the heading up; NaN steers straight.
    void steer (float steering) noexcept;
    // Keeps the running peak of |level| while listening; the light is not used.
    void hear (float level, float light) noexcept;
    // Stopping listening ends a running attack and clears the peak and the level follower.
    void setListening (bool listening) noexcept;
    // One frame of dt seconds (0 .. 0.05).
    void advance (double dt) noexcept;
    // Sets the gear and settles the camera without a time step (still frames).
    void pose (int gear);
    // Restarts the cruise at (x, z) with a heading; the world is made again.
    void placeAt (double x, double z, double heading);
    // Generates the world when it is not, with the gear's speed and the rest pitch.
    void ensureWorld();

    float speed() const noexcept;
    // The speed of a gear (clamped to 1 .. 3), m/s.
    static float speedOfGear (int gear) noexcept;

    bool listening = false;
    float peak = 0.0f;           // largest level heard since the last advance
    double levelFollower = 0.0;  // smoothed loudness 0 .. 1
    double driveClock = 0.0;     // seconds advanced since the drive was made
    double lastAttackTime = -10; // drive clock of the last attack
    int gear = 1;
    bool parked = false;
    double steering = 0.0;      // -1 .. 1
    double turnRate = 0.0;      // radians a second
    double lastSteerTime = -10; // world clock of the last steering input
    double nextVisitorTime = 40.0;
    int visitorCount = 0;

private:
    // The floor under the camera, 4 m ahead, 4 m behind and 10 m ahead.
    struct Terrain
    {
        double here, ahead, behind, farAhead;
        // Where the camera settles: 1.7 m above the higher of here and 4 m ahead.
        double altitude() const noexcept;
        // The rest pitch with the slope's term.
        double pitch (double basePitch) const noexcept;
    };

    Terrain terrain() const noexcept;
    void readAttack (double dt) noexcept;
    void turn (double dt) noexcept;
    void followFloor (double dt) noexcept;
    void moveVisitor (double dt) noexcept;
    void advancePhases (double dt) noexcept;
    double gearSpeed() const noexcept;

    FathomelWorld& world;
};
} // namespace kestruneamp::fathomel
