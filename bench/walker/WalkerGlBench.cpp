// One frame of the walker's renderer at 320 x 180 on the GL at hand (under the test command: Mesa's
// llvmpipe on a virtual screen, drawing on the CPU), the walker walking, each frame waited for with
// glFinish. The reference is clearing a frame buffer of the same size and waiting for it.
//
// Counters: ms (per frame), vs_clear (the frame over the clear).
#include "editions/d/walker/WalkerDrive.h"

#include "GlHost.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace
{
using namespace juce::gl;
using Clock = std::chrono::steady_clock;

double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

void frame320x180 (benchmark::State& state)
{
    if (const char* display = std::getenv ("DISPLAY"); display == nullptr || *display == '\0')
    {
        state.SkipWithError ("needs a screen with OpenGL (run it under scripts/with-xvfb.sh)");
        for (auto _ : state)
        {
        }
        return;
    }
    const juce::ScopedJuceInitialiser_GUI framework;
    kestrune::testing::GlHost host;
    kestruneamp::cindral::WalkerDrive drive;
    bool built = false;
    GLuint clearTarget = 0, clearColour = 0;
    host.runOnGlThread ([&] {
        built = drive.buildGl();
        drive.pose (2, false);
        // The first frames compile the GL's shader variants; they are not timed.
        for (int i = 0; built && i < 3; ++i)
            drive.render (320, 180, 0, 0, 0, 1.0f);
        glFinish();
        glGenFramebuffers (1, &clearTarget);
        glGenRenderbuffers (1, &clearColour);
        glBindRenderbuffer (GL_RENDERBUFFER, clearColour);
        glRenderbufferStorage (GL_RENDERBUFFER, GL_RGBA8, 320, 180);
        glBindFramebuffer (GL_FRAMEBUFFER, clearTarget);
        glFramebufferRenderbuffer (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, clearColour);
        glBindFramebuffer (GL_FRAMEBUFFER, 0);
    });
    if (! built)
    {
        state.SkipWithError (("the walker did not build: " + drive.glError()).c_str());
        for (auto _ : state)
        {
        }
        return;
    }

    double frameMs = 0.0, clearMs = 0.0;
    for (auto _ : state)
    {
        host.runOnGlThread ([&] {
            auto start = Clock::now();
            drive.advance (1.0 / 60.0);
            drive.render (320, 180, 0, 0, 0, 1.0f);
            glFinish();
            frameMs += msSince (start);

            start = Clock::now();
            glBindFramebuffer (GL_FRAMEBUFFER, clearTarget);
            glViewport (0, 0, 320, 180);
            glClearColor (0.1f, 0.2f, 0.3f, 1.0f);
            glClear (GL_COLOR_BUFFER_BIT);
            glFinish();
            glBindFramebuffer (GL_FRAMEBUFFER, 0);
            clearMs += msSince (start);
        });
    }
    host.runOnGlThread ([&] {
        drive.releaseGl();
        glDeleteFramebuffers (1, &clearTarget);
        glDeleteRenderbuffers (1, &clearColour);
    });
    const auto n = static_cast<double> (state.iterations());
    state.counters["ms"] = frameMs / n;
    state.counters["vs_clear"] = frameMs / std::max (clearMs, 1e-9);
}
} // namespace

BENCHMARK (frame320x180)->Unit (benchmark::kMillisecond)->UseRealTime();
