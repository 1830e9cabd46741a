#pragma once

#include "editions/d/walker/WalkerGl.h"
#include "editions/d/walker/WalkerWorld.h"

#include "windscreen/Drive.h"

namespace kestruneamp::cindral
{
// Edition D's scene: a two-legged walking machine crossing an endless glowing mushroom forest,
// seen from its cockpit. The gear sets the pace, a host tempo locks the steps to the beat,
// steering turns the walker and the heard level makes the forest breathe and spark. A thin owner
// of its inputs, the world and the GL objects; the windscreen drives it on the GL thread (every
// operation but hitTest, name and gearCount).
class WalkerDrive final : public tallowby::Drive
{
public:
    // The editors build it with two gears.
    explicit WalkerDrive (int gears = 2);
    ~WalkerDrive() override;

    const char* name() const override { return "Walker"; }
    int gearCount() const override { return gears; }
    void setGear (int gear) override;
    void setHaste (bool) override {}
    void steer (float steering) override;
    void setParked (bool) override {}
    void hear (float level, float light) override;
    void setTempo (double bpm) override;
    void setListening (bool listening) override;
    void advance (double dt) override;
    void pose (int gear, bool haste) override;
    void placeAt (double x, double z, double heading) override;
    float speed() const override { return static_cast<float> (world.speed); }
    float speedOfGear (int gear, bool haste) const override;
    double sceneFactor() const override { return 0.45; }
    int softwareLook() const override { return 3; }
    bool buildGl() override;
    std::string glError() const override { return gl.error; }
    void releaseGl() override;
    void render (int width, int height, unsigned targetFramebuffer, int x, int y, float renderScale) override;
    float frameMillis() const override { return gl.frameMs; }
    bool readPixels (std::vector<std::uint8_t>& rgba, int& width, int& height) override;
    int width() const override { return gl.frameWidth; }
    int height() const override { return gl.frameHeight; }
    void setPasses (int passes) override;
    bool ready() const override { return false; }
    void setLive (bool) override {}
    bool hitTest (float, float) const override { return true; }

    // What the drive holds, for the renderer's measurements and for tests.
    const WalkerWorld& scene() const noexcept { return world; }
    WalkerWorld& scene() noexcept { return world; }
    WalkerGl& glObjects() noexcept { return gl; }
    float heardPeak() const noexcept { return peak; }

private:
    int clampGear (int gear) const noexcept;
    // Builds the world if it is not yet; true when it did.
    bool buildWorld();

    const int gears;
    bool listening = false;
    float peak = 0.0f;
    WalkerWorld world;
    WalkerGl gl { world };
};
} // namespace kestruneamp::cindral
