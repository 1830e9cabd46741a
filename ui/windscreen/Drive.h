#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kestruneamp::tallowby
{
// The abstract scene behind a console's glass. The windscreen owns exactly one drive, feeds it the
// user's and the host's inputs once per frame on the GL render thread, lets it render into its own
// framebuffer and reads back what the frame needs. The order of the operations is the contract
// every scene and the windscreen are built against.
//
// Threads: every operation runs on the GL render thread, one at a time, except `hitTest` (message
// thread; it may only read data fixed at construction) and `name` and `gearCount` (constants).
// A drive takes no locks and never waits for the message thread. On a world's thread of its own,
// `buildGl` and `render` end at their next step once the world was let go (worldGoesOn, asked
// before each program, each long step of a build and each draw call): the build then fails with
// the reason "the world was let go", the frame draws no more, and `releaseGl` follows.
class Drive
{
public:
    // Three values no scene fills; kept so the interface stays whole.
    using ExtraInfo = std::array<double, 3>;

    // Frees the scene's CPU-side data; its GL objects are already gone (`releaseGl`).
    virtual ~Drive();

    // The scene's fixed name ("Walker", "Fathomel", "Quor"), written into the GPU log.
    virtual const char* name() const = 0;
    virtual int gearCount() const = 0;
    // Clamped to 1 .. gearCount (0 and negatives give 1).
    virtual void setGear (int gear) = 0;
    // The windscreen always passes false: every scene then moves at its normal pace.
    virtual void setHaste (bool haste) = 0;
    // -1 (left) .. 1 (right); NaN steers straight, other values are clamped.
    virtual void steer (float steering) = 0;
    virtual void setParked (bool parked) = 0;
    // Fed every frame (1), used by no scene.
    virtual void setOption (int) {}
    // Fed every frame (false, false), used by no scene.
    virtual void setSwitches (bool, bool) {}
    // This frame's reading; called only while listening and an ear is installed. Scenes keep the
    // running peak of |level| while listening.
    virtual void hear (float level, float light) = 0;
    virtual void setTempo (double bpm) = 0;
    // false clears the heard peak.
    virtual void setListening (bool listening) = 0;
    // 0 <= dt <= 0.05 s, guaranteed by the windscreen.
    virtual void advance (double dt) = 0;
    // Applies gear and haste and what depends on them without advancing time (still frames).
    virtual void pose (int gear, bool haste) = 0;
    // Puts the scene's travel at a place; the windscreen never calls it.
    virtual void placeAt (double a, double b, double c) = 0;
    // Nothing calls it.
    virtual void idleHook() {}
    // The travel speed after this frame's advance or pose.
    virtual float speed() const = 0;
    virtual float speedOfGear (int gear, bool haste) const = 0;
    // A constant of the scene; the windscreen never reads it.
    virtual double sceneFactor() const = 0;
    // Which colours the software view draws for this scene: 3 the walker, 4 the sea floor, 0 the
    // default look.
    virtual int softwareLook() const = 0;
    virtual ExtraInfo extraInfo() const { return {}; }
    // Builds every GL object in the current context; false on any failure, with the reason left
    // for glError.
    virtual bool buildGl() = 0;
    virtual std::string glError() const = 0;
    // Deletes every GL object; safe when nothing was built.
    virtual void releaseGl() = 0;
    // One frame for a viewport of width x height device pixels at (x, y) of the target
    // framebuffer, drawn at the render scale into the scene's own framebuffer and scaled into the
    // viewport. Draws nothing below 1 pixel or before buildGl.
    virtual void render (int width, int height, unsigned targetFramebuffer, int x, int y, float renderScale) = 0;
    // Smoothed GPU milliseconds of a frame; negative until measured.
    virtual float frameMillis() const = 0;
    // The last frame as tightly packed RGBA8, bottom row first; false without a framebuffer.
    virtual bool readPixels (std::vector<std::uint8_t>& rgba, int& width, int& height) = 0;
    // The scene framebuffer's size (the render resolution), 0 before the first frame.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // How many times one render draws the scene (1 .. 16); the windscreen never calls it.
    virtual void setPasses (int passes) = 0;
    virtual bool ready() const = 0;
    // false while a still frame is being made.
    virtual void setLive (bool live) = 0;
    // Whether the scene claims a click at (u, v), fractions of the width and height from the top left.
    virtual bool hitTest (float u, float v) const = 0;
};
} // namespace kestruneamp::tallowby
