#pragma once

// What the GL scene benchmarks share: whether a screen with OpenGL is there, and the yardstick of a
// frame's time, clearing a frame buffer of its size and waiting for the GL to finish.
#include "SceneFrameClock.h"

#include <juce_opengl/juce_opengl.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace kestrune::bench
{
// True with a display; otherwise the case is skipped with the reason.
inline bool haveScreen (benchmark::State& state)
{
    if (const char* display = std::getenv ("DISPLAY"); display != nullptr && *display != '\0')
        return true;
    state.SkipWithError ("needs a screen with OpenGL (run it under scripts/with-xvfb.sh)");
    for (auto _ : state)
    {
    }
    return false;
}

// An RGBA8 frame buffer of a frame's size (GL thread, the context current).
struct ClearTarget
{
    GLuint framebuffer = 0, colour = 0;
    int width = 0, height = 0;

    void make (int w, int h)
    {
        using namespace juce::gl;
        width = w;
        height = h;
        glGenFramebuffers (1, &framebuffer);
        glGenRenderbuffers (1, &colour);
        glBindRenderbuffer (GL_RENDERBUFFER, colour);
        glRenderbufferStorage (GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glBindFramebuffer (GL_FRAMEBUFFER, 0);
    }

    // Milliseconds to clear it and wait for the GL.
    double timeClear() const
    {
        using namespace juce::gl;
        const auto start = std::chrono::steady_clock::now();
        glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
        glViewport (0, 0, width, height);
        glClearColor (0.1f, 0.2f, 0.3f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        glFinish();
        glBindFramebuffer (GL_FRAMEBUFFER, 0);
        return msSince (start);
    }

    void release()
    {
        using namespace juce::gl;
        glDeleteFramebuffers (1, &framebuffer);
        glDeleteRenderbuffers (1, &colour);
        framebuffer = colour = 0;
    }
};
} // namespace kestrune::bench
