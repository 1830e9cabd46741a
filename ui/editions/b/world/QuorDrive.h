#pragma once

#include "editions/b/Art.h"
#include "editions/b/world/HitMask.h"
#include "editions/b/world/QuorGl.h"
#include "editions/b/world/QuorWorld.h"

#include "windscreen/Drive.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>

namespace kestruneamp::quor
{
// Edition B's scene: a rover driving a closed road loop on a volcanic moon, at the speed of one of
// two gears, pulling over at PARK and driving off again; the drive, blend and presence knobs move
// the Sun and the snow, and sharp rises in the bass's level throw lava bursts and swing the
// dashboard dial. The windscreen owns it and calls it on the GL render thread (every operation but
// `hitTest`, which reads only the mask fixed at construction); the editor writes the three knob
// values and reads the glow from the message thread through atomics. It takes over the edition's
// art sources, whose dashboard gives the hit mask at construction.
class QuorDrive final : public tallowby::Drive
{
public:
    explicit QuorDrive (Art art);
    ~QuorDrive() override;

    const char* name() const override { return "Quor"; }
    int gearCount() const override { return 2; }
    void setGear (int gear) override;
    void setHaste (bool) override {}
    void steer (float) override {}
    void setParked (bool parked) override;
    void hear (float level, float light) override;
    void setTempo (double) override {}
    void setListening (bool lit) override;
    void advance (double dt) override;
    void pose (int gear, bool haste) override;
    // Moves the rover to the road point nearest (x, z); the third value is not used.
    void placeAt (double x, double z, double) override;
    float speed() const override { return static_cast<float> (world.speed); }
    float speedOfGear (int gear, bool) const override { return static_cast<float> (gearSpeedOf (gear)); }
    double sceneFactor() const override { return 1.0; }
    int softwareLook() const override { return 0; }
    bool buildGl() override;
    std::string glError() const override { return error; }
    void releaseGl() override { gl.release(); }
    void render (int width, int height, unsigned target, int x, int y, float scale) override { gl.render (width, height, target, x, y, scale); }
    float frameMillis() const override { return gl.gpuTime; }
    bool readPixels (std::vector<std::uint8_t>& rgba, int& width, int& height) override { return gl.readPixels (rgba, width, height); }
    int width() const override { return gl.viewWidth; }
    int height() const override { return gl.viewHeight; }
    void setPasses (int passes) override { gl.setRepeat (passes); }
    bool ready() const override { return gl.ready(); }
    void setLive (bool live) override { gl.live = live; }
    bool hitTest (float u, float v) const override { return mask.seeThrough (u, v); }

    // Generates the world when it is not yet; false when generation ran out of memory (the world
    // stays ungenerated and is tried again by the next call that needs it).
    bool ensureWorld() noexcept;

    // Message thread: the knob values, 0..1 (anything else is clamped, not-a-number counts as 0).
    void setDriveKnob (double value) noexcept { driveValue.exchange (value); }
    void setBlendKnob (double value) noexcept { blendValue.exchange (value); }
    void setPresenceKnob (double value) noexcept { presenceValue.exchange (value); }
    // Message thread: the dashboard's glow, 0..1, published by every step.
    float glow() const noexcept { return glowLevel.load(); }

    // What the drive holds, for the renderer and for tests (render thread).
    const QuorWorld& scene() const noexcept { return world; }
    QuorWorld& scene() noexcept { return world; }
    float heardPeak() const noexcept { return peak; }
    double levelFollower() const noexcept { return follower; }
    const HitMask& hitMask() const noexcept { return mask; }
    const Art& artSources() const noexcept { return art; }
    QuorGl& renderer() noexcept { return gl; }

private:
    // Takes over the knob values that changed since they were last seen (all of them when forced).
    void takeOverKnobs (bool force) noexcept;
    void listenForHits (double dt) noexcept;
    void moveRover (double dt) noexcept;
    void swingDial (double dt) noexcept;
    void recordTicks() noexcept;
    double eyeTarget() const noexcept;
    double pitchTarget() const noexcept;
    void publishGlow() noexcept;

    bool lit = false;
    float peak = 0.0f;
    double follower = 0.0;
    double driverClock = 0.0;
    double lastHitTime = -10.0;
    std::atomic<double> driveValue { 0.0 };    // any thread
    std::atomic<double> blendValue { 1.0 };    // any thread
    std::atomic<double> presenceValue { 0.2 }; // any thread
    std::array<double, 3> lastSeen { -1.0, -1.0, -1.0 };
    std::atomic<float> glowLevel { 0.0f }; // any thread
    HitMask mask;
    Art art; // the GL part's (render thread)
    QuorWorld world;
    QuorGl gl { world, art };
    std::string error;
};

// Builds edition B's scene with every value at its start, taking over the art sources.
std::unique_ptr<tallowby::Drive> newQuorDrive (Art art);

// How many equal substeps the dial's spring takes for a frame time (240 a second, at least one).
int dialSubsteps (double dt) noexcept;
} // namespace kestruneamp::quor
