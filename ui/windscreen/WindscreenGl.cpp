// The windscreen on the GL render thread: the per-frame feed of the scene, the renderer callbacks,
// the world's own jobs behind a hosted glass and the GPU log line of a view that would not start.
// No exception leaves these callbacks: a scene that throws counts as a failed build with the
// exception's text as the reason.
#include "windscreen/GlProgram.h"
#include "windscreen/GpuLog.h"
#include "windscreen/Windscreen.h"

#include <algorithm>
#include <exception>

namespace kestruneamp::tallowby
{
using namespace juce::gl;

namespace
{
juce::String reasonOf (const std::exception& e)
{
    return juce::String (e.what());
}

const juce::String unnamedException = "the scene threw an exception without a message";

// "renderer / vendor / version" of the current context, "?" for a string it does not give.
juce::String glIdentity()
{
    juce::StringArray parts;
    for (const auto name : { GL_RENDERER, GL_VENDOR, GL_VERSION })
    {
        const auto* text = reinterpret_cast<const char*> (glGetString (name));
        parts.add (text != nullptr ? juce::String (text) : juce::String ("?"));
    }
    return parts.joinIntoString (" / ");
}
} // namespace

void Windscreen::frame (int x, int y, int width, int height, unsigned targetFramebuffer)
{
    if (width < 1 || height < 1 || failed)
        return;
    try
    {
        feedScene (x, y, width, height, targetFramebuffer);
    }
    catch (const std::exception& e)
    {
        failScene (reasonOf (e));
    }
    catch (...)
    {
        failScene (unnamedException);
    }
}

void Windscreen::feedScene (int x, int y, int width, int height, unsigned targetFramebuffer)
{
    const double now = clock();
    const double dt = now - lastFrameTime;
    lastFrameTime = now;

    auto& s = *scene;
    const int currentGear = gear;
    s.setGear (currentGear);
    s.setHaste (false);
    s.setParked (parked);
    s.steer (std::clamp (steerMouse + steerKeys, -1.0f, 1.0f));
    s.setOption (1);
    s.setSwitches (false, false);

    const bool isListening = listening ? listening() : false;
    s.setListening (isListening);
    s.setTempo (tempo ? tempo() : 0.0);
    if (isListening && ear)
    {
        const auto heard = ear();
        s.hear (heard.level, heard.light);
    }

    const bool capturing = captureRequested;
    if (capturing)
        s.pose (currentGear, false);
    else
        s.advance (std::clamp (dt, 0.0, 0.05));

    speed = s.speed();
    s.setLive (! capturing);
    s.render (width, height, targetFramebuffer, x, y, scale);
    ready = s.ready();

    const float ms = s.frameMillis();
    frameMillis = ms;
    if (ms >= 0.0f)
    {
        frameRing[ringCounter % frameRing.size()] = ms;
        ++ringCounter;
    }
    sceneWidth = s.width();
    sceneHeight = s.height();
    ++frames;

    if (capturing && captureRequested.exchange (false))
    {
        const std::lock_guard<ReadBackMutex> guard (readBackMutex);
        if (s.readPixels (pixels, pixelWidth, pixelHeight))
            captured = true;
    }
}

void Windscreen::renderOpenGL()
{
    glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const double renderingScale = ownContext.getRenderingScale();
    frame (0, 0, juce::roundToInt (viewWidth * renderingScale), juce::roundToInt (viewHeight * renderingScale));
}

void Windscreen::renderInto (juce::Rectangle<int> area, int fullWidth, int fullHeight)
{
    if (hostContext == nullptr || ! ((attached && ! failed) || softwareGlass))
        return;
    // The framework's viewport for this frame: in a resize its first frames may still have the old.
    GLint viewport[4] {};
    glGetIntegerv (GL_VIEWPORT, viewport);
    const juce::Point<int> framework (viewport[2], viewport[3]);
    if (area.getWidth() != glassArea.getWidth() || area.getHeight() != glassArea.getHeight() || framework != hostViewport)
        framesAtSize = 0;
    glassArea = area;
    hostViewport = framework;
    ++framesAtSize;
    worldImage.showIn ({ area.getX(), fullHeight - area.getBottom(), area.getWidth(), area.getHeight() });
    resetGlState();
    glViewport (0, 0, fullWidth, fullHeight);
    // Run by the framework at its next frame, before it takes the message thread again.
    if (worldWanted)
        if (auto* host = hostContext.load())
            queueWorldFrame (*host);
}

void Windscreen::worldFrame()
{
    // A job queued just before the framework took the message thread for a frame of its own runs
    // inside that hold: the world then waits for the job the host's render queues again.
    if (juce::MessageManager::existsAndIsLockedByCurrentThread())
        return;
    // Nothing before the host showed two frames at the glass's size and the framework's viewport:
    // the face's first paint, and its first at a new size, come before the world's build and its
    // slower frames at that size.
    if (hostContext == nullptr || framesAtSize < 2)
        return;
    if (softwareGlass)
    {
        worldWanted = false;
        showSoftwareFrame();
        return;
    }
    if (! attached || failed)
        return;
    worldWanted = false;
    if (! hostBuilt)
    {
        // The build alone: the host paints a frame between it and the world's first frame.
        hostBuilt = buildScene();
        lastFrameTime = clock();
        return;
    }
    const int width = glassArea.getWidth(), height = glassArea.getHeight();
    if (width < 1 || height < 1)
        return;
    if (! worldImage.ensure (width, height))
    {
        failScene ("the GL could not make the glass's frame buffer");
        return;
    }
    frame (0, 0, width, height, worldImage.framebuffer());
    if (! failed)
        worldImage.markDrawn();
    resetGlState();
}

void Windscreen::showSoftwareFrame()
{
    {
        const std::lock_guard<ReadBackMutex> guard (softwareMutex);
        if (! softwareFresh)
            return;
        softwareFresh = false;
        std::swap (pendingFrame, uploadFrame);
    }
    const auto& f = uploadFrame;
    const auto count = static_cast<std::size_t> (f.width) * static_cast<std::size_t> (f.height);
    uploadPixels.resize (count);
    for (std::size_t i = 0; i < count; ++i)
        uploadPixels[i] = f.palette[f.indices[i]];
    if (! worldImage.upload (uploadPixels.data(), f.width, f.height))
        glassCopyFailed = true;
    resetGlState();
}

bool Windscreen::buildScene()
{
    juce::String reason;
    try
    {
        if (scene->buildGl())
            return true;
        reason = scene->glError();
    }
    catch (const std::exception& e)
    {
        reason = reasonOf (e);
    }
    catch (...)
    {
        reason = unnamedException;
    }
    failed = true;
    logFailure (reason);
    return false;
}

void Windscreen::newOpenGLContextCreated()
{
    hostBuilt = false;
    glassArea = {};
    hostViewport = {};
    framesAtSize = 0;
    const auto* context = juce::OpenGLContext::getCurrentContext();
    if (context == nullptr || ! context->areShadersAvailable())
    {
        failed = true;
        logFailure ("this GL runs no shaders");
    }
    else if (hostContext == nullptr)
    {
        // The own context paints no components: its renders hold nothing but the scene.
        buildScene();
    }
    lastFrameTime = clock();
}

void Windscreen::openGLContextClosing()
{
    ready = false;
    worldImage.release();
    hostBuilt = false;
    glassArea = {};
    hostViewport = {};
    framesAtSize = 0;
    try
    {
        scene->releaseGl();
    }
    catch (...)
    {
        // The context is going; nothing of the scene's can be kept or reported any more.
    }
}

void Windscreen::failScene (const juce::String& reason)
{
    ready = false;
    if (! failed.exchange (true))
        logFailure (reason);
}

void Windscreen::logFailure (const juce::String& reason)
{
    const auto identity = juce::OpenGLContext::getCurrentContext() != nullptr ? glIdentity() : juce::String();
    const auto headline = juce::String (scene->name()) + ": " + (reason.isNotEmpty() ? reason : juce::String ("its GPU view would not start"));
    appendGpuLog (oneLine (label) + "  |  GL: " + (identity.isNotEmpty() ? oneLine (identity) : juce::String ("no context")) + "  |  "
                  + oneLine (headline));
}
} // namespace kestruneamp::tallowby
