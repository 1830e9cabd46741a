// The windscreen on the GL threads: the per-frame feed of the scene, the renderer callbacks, the
// world's own thread and jobs behind a hosted glass and the GPU log line of a view that would not
// start.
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
std::uint64_t packedSize (int width, int height) noexcept
{
    return static_cast<std::uint64_t> (static_cast<std::uint32_t> (width)) << 32 | static_cast<std::uint32_t> (height);
}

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
    // The world's thread draws at the size once the face was shown twice at it.
    if (worldThread.drawing())
    {
        const auto size = packedSize (area.getWidth(), area.getHeight());
        if (framesAtSize >= 2 && worldSize.exchange (size) != size)
            worldThread.wake();
        else if (framesAtSize < 2 && worldWanted)
            if (auto* host = hostContext.load())
                host->triggerRepaint();
    }
    if (! softwareGlass)
        if (const auto newest = worldFrames.takeNewest())
            worldImage.show (*newest);
    worldImage.showIn ({ area.getX(), fullHeight - area.getBottom(), area.getWidth(), area.getHeight() });
    resetGlState();
    glViewport (0, 0, fullWidth, fullHeight);
    // Run by the framework at its next frame, before it takes the message thread again.
    if (worldWanted && (softwareGlass || ! worldThread.drawing()))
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
    if (worldThread.drawing() || ! attached || failed)
        return;
    worldWanted = false;
    drawWorld (glassArea.getWidth(), glassArea.getHeight(), false);
}

void Windscreen::worldTurn()
{
    const auto size = worldSize.load();
    const int width = static_cast<int> (size >> 32), height = static_cast<int> (size & 0xFFFFFFFFu);
    if (width < 1 || height < 1 || softwareGlass || ! attached || failed || ! worldWanted.exchange (false))
        return;
    drawWorld (width, height, true);
}

void Windscreen::drawWorld (int width, int height, bool onItsOwnThread)
{
    if (! worldBuilt)
    {
        worldBuilt = buildScene();
        lastFrameTime = clock();
        // In the host's jobs the build alone: the host paints a frame between it and the first frame.
        if (! worldBuilt || ! onItsOwnThread)
            return;
    }
    if (width < 1 || height < 1)
        return;
    const auto target = worldFrames.next (width, height);
    if (target == 0)
    {
        failScene ("the GL could not make the glass's frame buffer");
        return;
    }
    frame (0, 0, width, height, target);
    if (! failed)
        worldFrames.publish (onItsOwnThread);
    resetGlState();
}

void Windscreen::closeWorld()
{
    ready = false;
    worldFrames.release();
    worldBuilt = false;
    try
    {
        scene->releaseGl();
    }
    catch (...)
    {
        // The context is going; nothing of the scene's can be kept or reported any more.
    }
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
    worldBuilt = false;
    glassArea = {};
    hostViewport = {};
    framesAtSize = 0;
    worldSize = 0;
    lastFrameTime = clock();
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
        lastFrameTime = clock();
    }
    else if (worldOnItsOwnThread)
    {
        worldThread.start (
            WorldContext::ofCurrentContext(), [this] { worldTurn(); }, [this] { closeWorld(); });
    }
}

void Windscreen::openGLContextClosing()
{
    // The world's thread ends first (after its frame in progress), with the scene's GL objects and
    // its frames; the glass then shows none of them.
    const bool worldClosed = worldThread.stop();
    ready = false;
    worldImage.release();
    if (! worldClosed)
        closeWorld();
    glassArea = {};
    hostViewport = {};
    framesAtSize = 0;
    worldSize = 0;
}

void Windscreen::failScene (const juce::String& reason)
{
    ready = false;
    if (! failed.exchange (true))
        logFailure (reason);
}

void Windscreen::logFailure (const juce::String& reason)
{
    const auto identity = juce::OpenGLHelpers::isContextActive() ? glIdentity() : juce::String();
    const auto headline = juce::String (scene->name()) + ": " + (reason.isNotEmpty() ? reason : juce::String ("its GPU view would not start"));
    appendGpuLog (oneLine (label) + "  |  GL: " + (identity.isNotEmpty() ? oneLine (identity) : juce::String ("no context")) + "  |  "
                  + oneLine (headline));
}
} // namespace kestruneamp::tallowby
