// The windscreen on the GL threads: the per-frame feed of the scene, the renderer callbacks, the
// world's own thread and jobs behind a hosted glass and the GPU log line of a view that would not
// start.
// No exception leaves these callbacks: a scene that throws counts as a failed build with the
// exception's text as the reason.
#include "windscreen/GlProgram.h"
#include "windscreen/GpuLog.h"
#include "windscreen/SceneClock.h"
#include "windscreen/Windscreen.h"
#include "windscreen/WorldSteps.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>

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

// Deletes the scene's GL objects as its context goes, when nothing of the scene's can be kept or
// reported any more.
void releaseScene (Drive& s) noexcept
{
    try
    {
        s.releaseGl();
    }
    catch (...)
    {
    }
}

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

// The scene in the context that draws it: whether its GL objects are built there, the frames it
// hands to the glass (textures of that context) and a still's read-back on its way. The host's GL
// jobs and an own context use it on their GL thread; a world's thread shares it with the windscreen,
// so that its step in progress can end after the windscreen let the thread go, and takes the link
// back to the windscreen only to read a frame's inputs or hand back what came of it, finding it cut
// once the host's context closed.
struct Windscreen::WorldGl
{
    explicit WorldGl (Windscreen& windscreen) : scene (windscreen.scene), owner (&windscreen) {}

    // Runs the call with the windscreen while the link holds; false once it was cut.
    template <typename Call>
    bool withOwner (Call&& call)
    {
        const std::lock_guard<std::mutex> guard (link);
        if (owner == nullptr)
            return false;
        call (*owner);
        return true;
    }

    void cut()
    {
        const std::lock_guard<std::mutex> guard (link);
        owner = nullptr;
    }

    const std::shared_ptr<Drive> scene;
    WorldFrames frames;                 // its drawer writes, the glass (host's GL thread) reads
    bool built = false;                 // its drawer's: the scene's GL objects are made in its context
    bool drewLive = false;              // the world's thread: a frame of it was shown
    bool ranked = false;                // the world's thread ranks below the host's
    std::vector<std::uint8_t> readBack; // the world's thread: a still's pixels on their way
    juce::String hostGl;                // the host's GL, named in the log of a context that cannot be made

private:
    std::mutex link;
    Windscreen* owner; // guarded by link
};

void Windscreen::frame (int x, int y, int width, int height, unsigned targetFramebuffer)
{
    if (width < 1 || height < 1 || failed)
        return;
    try
    {
        auto& s = *scene;
        const auto start = startFrame (s);
        s.render (width, height, targetFramebuffer, x, y, start.renderScale);
        keepOutcome (outcomeOf (s, start, readBackScratch), readBackScratch);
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

Windscreen::FrameStart Windscreen::startFrame (Drive& s)
{
    const double now = clock();
    const double dt = now - lastFrameTime;
    lastFrameTime = now;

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
    return { capturing, scale };
}

Windscreen::FrameOutcome Windscreen::outcomeOf (Drive& s, const FrameStart& start, std::vector<std::uint8_t>& readBack)
{
    FrameOutcome outcome;
    outcome.capturing = start.capturing;
    outcome.ready = s.ready();
    outcome.millis = s.frameMillis();
    outcome.width = s.width();
    outcome.height = s.height();
    if (start.capturing)
        outcome.read = s.readPixels (readBack, outcome.readWidth, outcome.readHeight);
    return outcome;
}

void Windscreen::keepOutcome (const FrameOutcome& outcome, std::vector<std::uint8_t>& readBack)
{
    ready = outcome.ready;
    frameMillis = outcome.millis;
    if (outcome.millis >= 0.0f)
    {
        frameRing[ringCounter % frameRing.size()] = outcome.millis;
        ++ringCounter;
    }
    sceneWidth = outcome.width;
    sceneHeight = outcome.height;
    ++frames;

    if (outcome.capturing && captureRequested.exchange (false) && outcome.read)
    {
        const std::lock_guard<ReadBackMutex> guard (readBackMutex);
        std::swap (pixels, readBack);
        pixelWidth = outcome.readWidth;
        pixelHeight = outcome.readHeight;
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
    if (! softwareGlass && world != nullptr)
        if (const auto newest = world->frames.takeNewest())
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
    // Not while a world's thread draws the scene, nor while one of an earlier context still ends
    // its frame with it, nor on the still but for its capture.
    if (worldThread.drawing() || worldThread.running() || ! attached || failed || (onStill && ! captureRequested))
        return;
    worldWanted = false;
    drawWorldInJobs (glassArea.getWidth(), glassArea.getHeight());
}

void Windscreen::drawWorldInJobs (int width, int height)
{
    if (world == nullptr)
        return;
    if (! world->built)
    {
        // The build alone: the host paints a frame between it and the first frame.
        world->built = buildScene();
        lastFrameTime = clock();
        return;
    }
    if (width < 1 || height < 1)
        return;
    const auto target = world->frames.next (width, height);
    if (target == 0)
    {
        failScene ("the GL could not make the glass's frame buffer");
        return;
    }
    frame (0, 0, width, height, target);
    if (! failed)
        world->frames.publish (false);
    resetGlState();
}

bool Windscreen::isSoftwareRenderer (const juce::String& identity)
{
    for (const auto* name : { "llvmpipe", "softpipe", "swrast", "software", "GDI Generic" })
        if (identity.containsIgnoreCase (name))
            return true;
    return false;
}

void Windscreen::startWorldThread()
{
    auto shared = world;
    shared->hostGl = glName; // read from the GL a moment ago, on this thread
    WorldThread::Run calls;
    calls.turn = [shared] { return worldTurn (*shared); };
    calls.closing = [shared] { closeWorld (*shared); };
    calls.unavailable = [shared] (const std::string& reason) {
        // The world is drawn in the host's GL jobs instead, from the pulse's next request on.
        shared->withOwner ([&] (Windscreen& self) {
            self.logLine ("the world has no GL context of its own (" + juce::String (reason) + "); it is drawn in the editor's",
                          shared->hostGl);
        });
    };
    // On a software GL the world takes a context apart, whose drawing threads are its own and rank
    // with it below the host's; its frames then go over copied.
    auto share = WorldContext::ofCurrentContext();
    share.apart = drawnBySoftware && worldApartOnSoftware;
    if (share.apart)
        shared->frames.copyThrough();
    worldThread.start (share, std::move (calls), worldContextOpener);
}

void Windscreen::cutWorldThread()
{
    if (world != nullptr)
        world->cut();
    worldThread.stop();
}

double Windscreen::worldTurn (WorldGl& run)
{
    const double began = monotonicSeconds();
    // What the windscreen asks of this turn; nothing once it let the world go, nor on the still
    // once its capture is done (the pulses that came during the capture woke the world again).
    int width = 0, height = 0;
    run.withOwner ([&] (Windscreen& self) {
        const auto size = self.worldSize.load();
        const int w = static_cast<int> (size >> 32), h = static_cast<int> (size & 0xFFFFFFFFu);
        if (w < 1 || h < 1 || self.softwareGlass || ! self.attached || self.failed || (self.onStill && ! self.captureRequested)
            || ! self.worldWanted.exchange (false))
            return;
        width = w;
        height = h;
    });
    if (width < 1 || height < 1)
        return 0.0;

    auto& s = *run.scene;
    if (! run.built)
    {
        // The long part of a first frame (the shader builds of a software GL), without the link.
        juce::String reason;
        run.built = buildGl (s, reason);
        // A build the run let go ended at its next step; the closing releases what it made.
        if (! worldGoesOn())
            return 0.0;
        run.withOwner ([&] (Windscreen& self) {
            if (! run.built)
            {
                self.failed = true;
                self.logLine (reason);
            }
            self.lastFrameTime = self.clock();
        });
        if (! run.built)
            return 0.0;
    }
    // The build is done: the world's frames give way to the host and its audio.
    if (! run.ranked)
    {
        WorldThread::rankBelowTheHost();
        run.ranked = true;
    }
    juce::String failure;
    bool drew = false;
    try
    {
        const auto target = run.frames.next (width, height);
        if (target == 0)
            throw std::runtime_error ("the GL could not make the glass's frame buffer");
        std::optional<FrameStart> start;
        run.withOwner ([&] (Windscreen& self) {
            if (! self.failed)
                start = self.startFrame (s);
        });
        if (start.has_value())
        {
            s.render (width, height, target, 0, 0, start->renderScale);
            // A frame the run let go ended at its next step: nobody shows what it holds.
            if (worldGoesOn())
            {
                const auto outcome = outcomeOf (s, *start, run.readBack);
                run.frames.publish (true);
                drew = true;
                run.withOwner ([&] (Windscreen& self) {
                    self.keepOutcome (outcome, run.readBack);
                    self.worldFrameFresh = true;
                });
            }
        }
    }
    catch (const std::exception& e)
    {
        failure = reasonOf (e);
    }
    catch (...)
    {
        failure = unnamedException;
    }
    if (failure.isNotEmpty())
        run.withOwner ([&] (Windscreen& self) { self.failScene (failure); });
    resetGlState();
    if (! drew)
        return 0.0;
    // The frame's wall time, from its inputs to the renderer's last pixel (publish waited for it).
    const double busy = monotonicSeconds() - began;
    juce::String note;
    run.withOwner ([&] (Windscreen& self) {
        self.worldBusyMicros += static_cast<std::uint64_t> (busy * 1.0e6);
        ++self.worldBusyFrames;
        if (! run.drewLive && self.drawnBySoftware)
            note = self.logEntry ("the world runs on a software renderer: in a context apart, whose drawing threads are "
                                  "its own, with them at the lowest priority and the shortest slice, off a quarter of the cores it "
                                  "may use (one at least, of two or more), its frames within half the wall time (a late frame "
                                  "followed by as long a rest), the render scale lowered before the rate",
                                  run.hostGl);
    });
    run.drewLive = true;
    if (note.isNotEmpty())
        appendGpuLog (note);
    return restAfterFrame (busy);
}

void Windscreen::closeWorld (WorldGl& run)
{
    run.withOwner ([] (Windscreen& self) { self.ready = false; });
    run.frames.release();
    run.built = false;
    releaseScene (*run.scene);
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

bool Windscreen::buildGl (Drive& s, juce::String& reason)
{
    try
    {
        if (s.buildGl())
            return true;
        reason = s.glError();
    }
    catch (const std::exception& e)
    {
        reason = reasonOf (e);
    }
    catch (...)
    {
        reason = unnamedException;
    }
    return false;
}

bool Windscreen::buildScene()
{
    juce::String reason;
    if (buildGl (*scene, reason))
        return true;
    failed = true;
    logLine (reason);
    return false;
}

void Windscreen::newOpenGLContextCreated()
{
    // A context made again without the last one's closing lets that one's world go first.
    cutWorldThread();
    world = std::make_shared<WorldGl> (*this);
    glassArea = {};
    hostViewport = {};
    framesAtSize = 0;
    worldSize = 0;
    lastFrameTime = clock();
    const auto* context = juce::OpenGLContext::getCurrentContext();
    {
        const auto identity = context != nullptr ? glIdentity() : juce::String();
        drawnBySoftware = isSoftwareRenderer (identity);
        const std::lock_guard<std::mutex> guard (identityMutex);
        glName = identity;
    }
    // Asked of the current GL, as the framework asks it: the context's own answer goes through its
    // attachment, which the message thread may be setting meanwhile.
    if (context == nullptr || juce::OpenGLShaderProgram::getLanguageVersion() <= 0)
    {
        failed = true;
        logLine ("this GL runs no shaders");
    }
    else if (hostContext == nullptr)
    {
        // The own context paints no components: its renders hold nothing but the scene.
        world->built = buildScene();
        lastFrameTime = clock();
    }
    else if (worldOnItsOwnThread)
    {
        startWorldThread();
    }
}

void Windscreen::openGLContextClosing()
{
    ready = false;
    worldImage.release();
    if (world != nullptr)
    {
        // A world's thread that draws (or still opens its context) is let go without waiting for
        // its step in progress: it releases the scene's GL objects and its frames with its own
        // context. What this context holds goes here: the host's GL jobs', or the own context's.
        const bool onItsThread = worldThread.drawing();
        cutWorldThread();
        if (! onItsThread)
        {
            world->frames.release();
            if (world->built)
                releaseScene (*scene);
        }
        world = nullptr;
    }
    glassArea = {};
    hostViewport = {};
    framesAtSize = 0;
    worldSize = 0;
}

void Windscreen::failScene (const juce::String& reason)
{
    ready = false;
    if (! failed.exchange (true))
        logLine (reason);
}

void Windscreen::logLine (const juce::String& reason, const juce::String& hostIdentity)
{
    appendGpuLog (logEntry (reason, hostIdentity));
}

juce::String Windscreen::logEntry (const juce::String& reason, const juce::String& hostIdentity) const
{
    // The world's own context is current on its thread without the framework knowing it.
    const bool contextCurrent = juce::OpenGLHelpers::isContextActive() || ! WorldContext::ofCurrentContext().empty();
    const auto identity = hostIdentity.isNotEmpty() ? hostIdentity : contextCurrent ? glIdentity()
                                                                                    : juce::String();
    const auto headline = juce::String (scene->name()) + ": " + (reason.isNotEmpty() ? reason : juce::String ("its GPU view would not start"));
    return oneLine (label) + "  |  GL: " + (identity.isNotEmpty() ? oneLine (identity) : juce::String ("no context")) + "  |  "
           + oneLine (headline);
}
} // namespace kestruneamp::tallowby
