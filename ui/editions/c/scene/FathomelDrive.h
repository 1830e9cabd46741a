#pragma once

#include "editions/c/scene/FathomelGl.h"
#include "editions/c/scene/FathomelTravel.h"
#include "editions/c/scene/FathomelWorld.h"

#include "windscreen/Drive.h"

#include <memory>

namespace kestruneamp::fathomel
{
// Edition C's scene: a small craft cruising over a sea floor among jellies, drawn behind the
// console's dashboard. A container of the travel inputs, the world, the GL renderer (which keeps
// the art sources and the sprite sheet) and a coarse mask of the dashboard for hit tests. The
// windscreen drives it on the GL thread; `hitTest` runs on the message thread and reads only the
// mask, fixed at creation.
class FathomelDrive final : public tallowby::Drive
{
public:
    FathomelDrive();
    ~FathomelDrive() override;

    const char* name() const override { return "Fathomel"; }
    int gearCount() const override { return FathomelTravel::gears; }
    void setGear (int gear) override { travel.setGear (gear); }
    void setHaste (bool) override {}
    void steer (float steering) override { travel.steer (steering); }
    void setParked (bool parked) override { travel.setParked (parked); }
    void hear (float level, float light) override { travel.hear (level, light); }
    void setTempo (double) override {}
    void setListening (bool listening) override { travel.setListening (listening); }
    void advance (double dt) override { travel.advance (dt); }
    void pose (int gear, bool) override { travel.pose (gear); }
    void placeAt (double x, double z, double heading) override { travel.placeAt (x, z, heading); }
    float speed() const override { return travel.speed(); }
    float speedOfGear (int gear, bool) const override { return FathomelTravel::speedOfGear (gear); }
    double sceneFactor() const override { return 0.45; }
    int softwareLook() const override { return 4; }
    bool buildGl() override;
    std::string glError() const override { return gl.errorText; }
    void releaseGl() override { gl.release(); }
    void render (int width, int height, unsigned targetFramebuffer, int x, int y, float renderScale) override;
    float frameMillis() const override { return static_cast<float> (gl.frameMs); }
    bool readPixels (std::vector<std::uint8_t>& rgba, int& width, int& height) override;
    int width() const override { return gl.sceneTarget.width; }
    int height() const override { return gl.sceneTarget.height; }
    void setPasses (int passes) override;
    bool ready() const override;
    void setLive (bool live) override { gl.live = live; }
    bool hitTest (float u, float v) const override;

    // Builds the hit mask from the dashboard picture: one alpha byte of every fourth pixel in both
    // directions; empty for an empty or inconsistent picture.
    void setHitMask (const tallowby::Picture& dashboard);

    // What the drive holds, for tests and benchmarks.
    FathomelWorld& scene() noexcept { return world; }
    FathomelTravel& cruise() noexcept { return travel; }
    FathomelGl& renderer() noexcept { return gl; }
    int hitMaskWidth() const noexcept { return maskWidth; }
    int hitMaskHeight() const noexcept { return maskHeight; }

private:
    int maskWidth = 0, maskHeight = 0;
    std::vector<std::uint8_t> hitMask; // alpha bytes, rows top down
    FathomelWorld world;
    FathomelTravel travel { world };
    FathomelGl gl { world };
};

// Makes edition C's scene: the three art sources ("dashboard.webp", "sea.webp", "atlas.webp"),
// the sprite sheet from "sprites.txt", the hit mask and the view's projection constants. Message
// thread, before the drive is shared.
std::unique_ptr<tallowby::Drive> newFathomelDrive();
} // namespace kestruneamp::fathomel
