#pragma once

#include "windscreen/Drive.h"

#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kestrune::testing
{
// A scene for the windscreen's tests. It records every call by name (into room reserved up front,
// so recording allocates nothing) with the last arguments, answers with values the test sets, and
// reports the size it renders at: the requested size times the render scale, each side at least 2
// pixels. With a GL context current it also draws: two colour bands through the scissor into a
// framebuffer of its own (the lower half blue, the upper half red, both half transparent), blitted
// into the target; it then leaves GL state behind on purpose (scissor, depth test, face culling and
// blending on, its framebuffer, vertex array and program bound) for the windscreen to clean up.
// Without GL, readPixels hands out the test's `fakePixels`.
class StubDrive : public kestruneamp::tallowby::Drive
{
public:
    StubDrive();
    ~StubDrive() override;

    // What it answers.
    bool buildSucceeds = true;
    std::string buildError;
    bool throwsInBuild = false;
    bool throwsInRender = false;
    int gears = 3;
    int look = 3;
    float millis = -1.0f;
    float travelSpeed = 1.5f;
    bool answersReady = true;
    bool claimsClicks = true;
    std::vector<std::uint8_t> fakePixels;
    int fakeWidth = 0;
    int fakeHeight = 0;

    // What it was given (the last value of each).
    int gear = 0;
    bool parked = false;
    float steering = 0.0f;
    double tempo = -1.0;
    bool listening = false;
    float heardLevel = -1.0f;
    double lastDt = -1.0;
    int posedGear = 0;
    bool live = true;
    int renderX = 0, renderY = 0, renderWidth = 0, renderHeight = 0;
    float renderScale = 0.0f;
    mutable int hitTests = 0;

    // Called by the destructor (on whichever thread drops the scene), for scenes a test hands away.
    std::function<void (const StubDrive&)> onDestroy;
    // Called inside each render (GL thread), e.g. to hold the frame there.
    std::function<void()> duringRender;
    // Called inside each build before its GL objects are made (GL thread), e.g. to hold the build
    // there or take its steps; false fails the build.
    std::function<bool()> duringBuild;

    // The calls so far, by operation name, in order. Any thread.
    std::vector<std::string> calls() const;
    void clearCalls();
    // Records a call the test makes itself (a feed), in the same order as the scene's.
    void note (const char* call) const;

    const char* name() const override { return "Stub"; }
    int gearCount() const override { return gears; }
    void setGear (int g) override;
    void setHaste (bool) override;
    void steer (float s) override;
    void setParked (bool p) override;
    void setOption (int) override;
    void setSwitches (bool, bool) override;
    void hear (float level, float light) override;
    void setTempo (double bpm) override;
    void setListening (bool l) override;
    void advance (double dt) override;
    void pose (int g, bool haste) override;
    void placeAt (double, double, double) override { note ("placeAt"); }
    float speed() const override
    {
        note ("speed");
        return travelSpeed;
    }
    float speedOfGear (int, bool) const override { return travelSpeed; }
    double sceneFactor() const override { return 1.0; }
    int softwareLook() const override { return look; }
    bool buildGl() override;
    std::string glError() const override { return buildError; }
    void releaseGl() override;
    void render (int width, int height, unsigned target, int x, int y, float scale) override;
    float frameMillis() const override
    {
        note ("frameMillis");
        return millis;
    }
    bool readPixels (std::vector<std::uint8_t>& rgba, int& width, int& height) override;
    int width() const override
    {
        note ("width");
        return framebufferWidth;
    }
    int height() const override
    {
        note ("height");
        return framebufferHeight;
    }
    void setPasses (int) override { note ("setPasses"); }
    bool ready() const override
    {
        note ("ready");
        return answersReady;
    }
    void setLive (bool l) override;
    bool hitTest (float u, float v) const override;

private:
    void drawBands (unsigned target, int x, int y, int width, int height);

    mutable std::mutex callLock;
    mutable std::vector<const char*> recorded;
    int framebufferWidth = 0;
    int framebufferHeight = 0;

    bool glBuilt = false;
    GLuint program = 0, vertexArray = 0, zeroBuffer = 0;
    GLuint framebuffer = 0, colourBuffer = 0;
    int colourWidth = 0, colourHeight = 0;
};
} // namespace kestrune::testing
