#include "editions/d/walker/WalkerDrive.h"

#include "windscreen/GlProgram.h"
#include "windscreen/WorldSteps.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>

namespace kestruneamp::cindral
{
WalkerDrive::WalkerDrive (int gearsToUse) : gears (gearsToUse)
{
}

WalkerDrive::~WalkerDrive() = default;

int WalkerDrive::clampGear (int gear) const noexcept
{
    return gear < 1 ? 1 : std::clamp (std::min (gear, gears), 1, 3);
}

void WalkerDrive::setGear (int gear)
{
    world.gear = clampGear (gear);
}

void WalkerDrive::steer (float steering)
{
    world.steer = std::isnan (steering) ? 0.0 : std::clamp (static_cast<double> (steering), -1.0, 1.0);
}

void WalkerDrive::hear (float level, float)
{
    if (listening)
        peak = std::max (peak, std::abs (level));
}

void WalkerDrive::setTempo (double bpm)
{
    world.tempo = std::isnan (bpm) ? 0.0 : std::clamp (bpm, 0.0, 300.0);
}

void WalkerDrive::setListening (bool listen)
{
    listening = listen;
    if (! listen)
        peak = 0.0f;
}

bool WalkerDrive::buildWorld()
{
    if (world.built)
        return false;
    world.build();
    world.applyGait();
    return true;
}

void WalkerDrive::advance (double dt)
{
    buildWorld();
    // -50 dBFS and below is silence, -12 dBFS and above full level.
    float level = (20.0f * std::log10 (std::max (peak, 1e-6f)) + 50.0f) / 38.0f;
    level = std::isnan (level) ? 0.0f : std::clamp (level, 0.0f, 1.0f);
    peak = 0.0f;
    world.level = level;
    world.step (dt);
}

void WalkerDrive::pose (int gear, bool)
{
    const int posed = clampGear (gear);
    const bool changed = posed != world.gear;
    world.gear = posed;
    if (buildWorld() || changed)
        world.applyGait();
}

void WalkerDrive::placeAt (double x, double z, double heading)
{
    const int gear = std::clamp (world.gear, 1, 3);
    const double tempo = std::clamp (world.tempo, 0.0, 300.0);
    world = WalkerWorld();
    world.gear = gear;
    world.tempo = tempo;
    world.walkerX = world.eyeX = x;
    world.walkerZ = world.eyeZ = z;
    world.heading = heading;
    world.build();
}

float WalkerDrive::speedOfGear (int gear, bool) const
{
    const int i = gear < 1 ? 0 : std::min (gear, gears) - 1;
    const auto& gait = gaits[static_cast<std::size_t> (std::clamp (i, 0, 2))];
    const double cadence = world.tempo > 0.0 ? world.tempo / 60.0 * gait.beatsPerStep : gait.freeCadence;
    return static_cast<float> (cadence * gait.stride);
}

bool WalkerDrive::buildGl()
{
    buildWorld();
    gl.error.clear();
    if (! juce::OpenGLHelpers::isContextActive())
    {
        gl.error = "no GL context was current to build it in";
        return false;
    }
    // A world let go ends its build between its long steps (each program, the textures).
    const auto goesOn = [this] {
        if (tallowby::worldGoesOn())
            return true;
        gl.error = "the world was let go";
        return false;
    };
    if (! gl.buildPrograms() || ! goesOn() || ! gl.buildTextures() || ! goesOn())
    {
        gl.release();
        return false;
    }
    gl.buildMeshes();
    tallowby::drainGlErrors();
    gl.setUpTimerQueries();
    tallowby::drainGlErrors();
    return true;
}

void WalkerDrive::releaseGl()
{
    gl.release();
}

void WalkerDrive::render (int width, int height, unsigned targetFramebuffer, int x, int y, float renderScale)
{
    gl.render (width, height, targetFramebuffer, x, y, renderScale);
}

bool WalkerDrive::readPixels (std::vector<std::uint8_t>& rgba, int& width, int& height)
{
    return gl.readPixels (rgba, width, height);
}

void WalkerDrive::setPasses (int passes)
{
    gl.passes = std::clamp (passes, 1, 16);
}
} // namespace kestruneamp::cindral
