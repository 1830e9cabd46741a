#include "StubDrive.h"

#include "windscreen/GlProgram.h"

#include <stdexcept>

namespace kestrune::testing
{
using namespace juce::gl;

StubDrive::StubDrive()
{
    recorded.reserve (4096);
}

StubDrive::~StubDrive()
{
    if (onDestroy)
        onDestroy (*this);
}

std::vector<std::string> StubDrive::calls() const
{
    const std::lock_guard<std::mutex> guard (callLock);
    return { recorded.begin(), recorded.end() };
}

void StubDrive::clearCalls()
{
    const std::lock_guard<std::mutex> guard (callLock);
    recorded.clear();
}

void StubDrive::note (const char* call) const
{
    const std::lock_guard<std::mutex> guard (callLock);
    if (recorded.size() < recorded.capacity())
        recorded.push_back (call);
}

void StubDrive::setGear (int g)
{
    note ("setGear");
    gear = g;
}

void StubDrive::setHaste (bool)
{
    note ("setHaste");
}

void StubDrive::steer (float s)
{
    note ("steer");
    steering = s;
}

void StubDrive::setParked (bool p)
{
    note ("setParked");
    parked = p;
}

void StubDrive::setOption (int)
{
    note ("setOption");
}

void StubDrive::setSwitches (bool, bool)
{
    note ("setSwitches");
}

void StubDrive::hear (float level, float)
{
    note ("hear");
    heardLevel = level;
}

void StubDrive::setTempo (double bpm)
{
    note ("setTempo");
    tempo = bpm;
}

void StubDrive::setListening (bool l)
{
    note ("setListening");
    listening = l;
}

void StubDrive::advance (double dt)
{
    note ("advance");
    lastDt = dt;
}

void StubDrive::pose (int g, bool)
{
    note ("pose");
    posedGear = g;
}

void StubDrive::setLive (bool l)
{
    note ("setLive");
    live = l;
}

bool StubDrive::hitTest (float, float) const
{
    ++hitTests;
    return claimsClicks;
}

bool StubDrive::buildGl()
{
    note ("buildGl");
    if (throwsInBuild)
        throw std::runtime_error ("the stub's build threw");
    if (! buildSucceeds || (duringBuild && ! duringBuild()))
        return false;
    if (juce::OpenGLHelpers::isContextActive())
    {
        std::string error;
        program = kestruneamp::tallowby::buildProgram ("#version 150\nin float aZero;\nvoid main() { gl_Position = vec4(aZero); }\n",
                                                       "#version 150\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n", error);
        vertexArray = kestruneamp::tallowby::zeroVertexArray (zeroBuffer);
        glBuilt = program != 0;
        if (! glBuilt)
            buildError = error;
        return glBuilt;
    }
    return true;
}

void StubDrive::releaseGl()
{
    note ("releaseGl");
    if (! glBuilt)
        return;
    glDeleteFramebuffers (1, &framebuffer);
    glDeleteRenderbuffers (1, &colourBuffer);
    glDeleteVertexArrays (1, &vertexArray);
    glDeleteBuffers (1, &zeroBuffer);
    glDeleteProgram (program);
    framebuffer = colourBuffer = vertexArray = zeroBuffer = program = 0;
    colourWidth = colourHeight = 0;
    glBuilt = false;
}

void StubDrive::render (int width, int height, unsigned target, int x, int y, float scale)
{
    note ("render");
    renderX = x;
    renderY = y;
    renderWidth = width;
    renderHeight = height;
    renderScale = scale;
    if (throwsInRender)
        throw std::runtime_error ("the stub's render threw");
    if (duringRender)
        duringRender();
    if (width < 1 || height < 1)
        return;
    framebufferWidth = std::max (2, juce::roundToInt (static_cast<float> (width) * scale));
    framebufferHeight = std::max (2, juce::roundToInt (static_cast<float> (height) * scale));
    if (glBuilt)
        drawBands (target, x, y, width, height);
}

void StubDrive::drawBands (unsigned target, int x, int y, int width, int height)
{
    if (colourWidth != framebufferWidth || colourHeight != framebufferHeight)
    {
        glDeleteFramebuffers (1, &framebuffer);
        glDeleteRenderbuffers (1, &colourBuffer);
        glGenRenderbuffers (1, &colourBuffer);
        glBindRenderbuffer (GL_RENDERBUFFER, colourBuffer);
        glRenderbufferStorage (GL_RENDERBUFFER, GL_RGBA8, framebufferWidth, framebufferHeight);
        glGenFramebuffers (1, &framebuffer);
        glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer);
        colourWidth = framebufferWidth;
        colourHeight = framebufferHeight;
    }
    glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
    glViewport (0, 0, colourWidth, colourHeight);
    glEnable (GL_SCISSOR_TEST);
    glScissor (0, 0, colourWidth, colourHeight / 2);
    glClearColor (0.0f, 0.0f, 1.0f, 0.5f);
    glClear (GL_COLOR_BUFFER_BIT);
    glScissor (0, colourHeight / 2, colourWidth, colourHeight - colourHeight / 2);
    glClearColor (1.0f, 0.0f, 0.0f, 0.5f);
    glClear (GL_COLOR_BUFFER_BIT);

    glDisable (GL_SCISSOR_TEST);
    glBindFramebuffer (GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer (GL_DRAW_FRAMEBUFFER, target);
    glBlitFramebuffer (0, 0, colourWidth, colourHeight, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT, GL_NEAREST);

    // Left behind for the windscreen to clean up.
    glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
    glEnable (GL_SCISSOR_TEST);
    glEnable (GL_DEPTH_TEST);
    glEnable (GL_CULL_FACE);
    glEnable (GL_BLEND);
    glUseProgram (program);
    glBindVertexArray (vertexArray);
}

bool StubDrive::readPixels (std::vector<std::uint8_t>& rgba, int& width, int& height)
{
    note ("readPixels");
    if (glBuilt && framebuffer != 0)
    {
        rgba.resize (static_cast<std::size_t> (colourWidth) * static_cast<std::size_t> (colourHeight) * 4);
        glBindFramebuffer (GL_READ_FRAMEBUFFER, framebuffer);
        glPixelStorei (GL_PACK_ALIGNMENT, 1);
        glReadPixels (0, 0, colourWidth, colourHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        width = colourWidth;
        height = colourHeight;
        return true;
    }
    if (fakePixels.empty())
        return false;
    rgba = fakePixels;
    width = fakeWidth;
    height = fakeHeight;
    return true;
}
} // namespace kestrune::testing
