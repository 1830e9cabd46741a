#pragma once

#include "windscreen/Drive.h"
#include "windscreen/Ear.h"
#include "windscreen/LoadJudge.h"
#include "windscreen/ReadBack.h"
#include "windscreen/SoftwareView.h"
#include "windscreen/WorldFrames.h"
#include "windscreen/WorldImage.h"
#include "windscreen/WorldThread.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kestruneamp::tallowby
{
// What the window menu shows of a windscreen.
struct WindscreenStatus
{
    int mode = 0;
    float scale = 1.0f;
    float millis = -1.0f; // mode 0: the scene's GPU time; mode 1: the software frame's; mode 2: 0
    float framesPerSecond = 0.0f;
    int width = 0; // mode 0: the scene framebuffer; mode 1: the software map; mode 2: the still
    int height = 0;
    bool failed = false; // the GPU view could not start
    juce::String message;
};

// The frame rate a stored "landscape_fps" asks for: 30 for a number below 60, else 60 (also for a
// value of another type, or not a number). A number is compared as it is, never cast to an int.
int frameRateOf (const juce::var& stored);

// The component behind the glass of the console editions. It owns one scene and shows it in one of
// three modes: 0 live OpenGL, 1 the software landscape, 2 a still picture. It paces frames to the
// display, measures each frame's GPU time and lowers or raises the render resolution to keep the
// GPU calm, steers the scene from the mouse and the arrow keys, and logs a line to "gpu.log" when
// the GPU view cannot start, falling back to the software landscape.
//
// It can run its own context, but the editors host it: each editor's context (attached to the
// whole editor) is handed over with setHostContext, and the editor forwards its renderer callbacks
// (creation, each render through renderInto with the glass rectangle, closing).
//
// A host's context paints the editor's components in its frames, and the framework holds the
// message thread through those frames. So on a hosted glass the scene is never built or drawn in
// the host's render: it is built and drawn on a thread of its own (WorldThread) with a GL context of
// its own that shares its objects with the host's (WorldContext), into frame buffers whose
// textures the host's context reads (WorldFrames); each host render only copies the newest finished
// frame into the glass (WorldImage). On a software GL the world's context is apart instead, so that
// the renderer's threads that draw it are its own and give way with its thread: its frames are
// read back and uploaded into the host's context. The face's frames then never wait for the world's build or
// its frames, nor clicks and keys for either: only for the copy and the face's paint. The pulse
// asks the world's thread for its frames at the paced rate (a world slower than that draws frame
// after frame) and asks the host for a frame when the world finished one. The world waits until
// the host has shown two frames at the glass's size (and the framework's viewport size), so that
// the face's first paint comes before the world's build takes its share of the machine (seconds on
// a software GL with its shader cache empty), the glass dark or showing the face's art until then,
// and a resized window draws the world at the new size once its face is shown at it (the old frame
// stretched meanwhile). Where the GL cannot make the world's context, the world is drawn as GL
// jobs of its own on the host's GL thread instead, which the framework runs before it takes the
// message thread (a job that finds it held draws nothing and is queued again); the face's frames
// then wait for the world's, but clicks and keys still do not. The software landscape on a hosted
// glass goes the way of those jobs (its frames drawn on the message thread, uploaded in the GL
// jobs, copied by each host render), so that its frames repaint no component of the face either.
//
// A host that closes, hides or re-parents the editor never waits for the world: the world's thread
// shares the scene and its frames with the windscreen (WorldGl) and reaches the windscreen only
// to read a frame's inputs (the feeds among them) and hand back its outcome, through a link the
// windscreen cuts when the host's context closes; the build or frame in progress then ends alone at
// its next step (WorldSteps), and the thread releases the scene's GL objects and its context after
// it.
//
// Threads: the message thread constructs it, runs the pulse, paint, input, mode changes, status
// and stills; the GL render thread of whichever context draws runs renderOpenGL, renderInto,
// newOpenGLContextCreated, openGLContextClosing (the host may call it on the message thread while
// it detaches) and the GL jobs; the scene (build, frame, release) runs on the world's thread behind
// a hosted glass, else on that GL thread, one at a time. What crosses is atomic; the read-back
// pixels are guarded by a recursive mutex. Large (the software view's maps live inside): allocate
// it on the heap or inside a heap-allocated editor.
class Windscreen : public juce::Component, public juce::OpenGLRenderer
{
public:
    using Clock = std::function<double()>; // monotonic seconds

    // Takes the scene over for its whole life. Nothing renders until chooseMode or restart. The
    // clock (tests give their own) times frames, pacing and the software view.
    explicit Windscreen (std::unique_ptr<Drive> scene, Clock clock = {}, SoftwareView::SeedSource softwareSeed = {});
    ~Windscreen() override;

    Drive& drive() const noexcept { return *scene; }

    // Inputs. Message thread: the label and the feeds, installed before the GL path starts (the
    // feeds are then called on the GL thread once a frame); any thread: gear and parked.
    juce::String label { "a windscreen of no amp" }; // the owner's name in the GPU log
    std::function<worlds::Ear::Heard()> ear;         // called only while listening
    std::function<bool()> listening;                 // empty: not listening
    std::function<double()> tempo;                   // host tempo in bpm; empty: 0
    std::atomic<int> gear { 1 };
    std::atomic<bool> parked { false };
    bool autoScale = true; // the render scale follows the measured load (message thread)
    // Behind a hosted glass, the world on a thread of its own; false draws it in GL jobs on the
    // host's GL thread, as where the GL cannot make the world's context. Read when the host's
    // context is created.
    std::atomic<bool> worldOnItsOwnThread { true };
    // On a software GL, the world's own context apart: on a display connection of its own, with
    // drawing threads of its own that rank with the world's thread, its frames copied over to the
    // glass; false shares it with the host's context, as on a GPU. Read when the host's context is
    // created.
    std::atomic<bool> worldApartOnSoftware { true };
    // Makes the world's own context on its thread; empty: the platform's (tests give one that
    // fails). Set before the host's context is created.
    WorldThread::Opener worldContextOpener;

    // The editor's context (or null): the windscreen then never attaches its own and draws only
    // through renderInto. Message thread.
    void setHostContext (juce::OpenGLContext* context);
    // What mode 2 shows when it gives a valid image; otherwise the still is captured from the scene.
    // A still taken from the previous source is dropped.
    void setStillSource (std::function<juce::Image()> source);
    // 60, or 30 for anything below 60: the rate asked for, and the one paced to until the load
    // judge lowers it (on a software renderer).
    void setTargetFps (int fps) noexcept { pacedFps = targetFps = fps < 60 ? 30 : 60; }
    int targetFramesPerSecond() const noexcept { return targetFps; }
    // The rate the frames are paced to now: the one asked for, or lower on a software renderer that
    // cannot draw it within the world's share of the machine.
    int pacedFramesPerSecond() const noexcept { return pacedFps; }
    // The world is drawn by a software renderer (the machine's cores), as its context said.
    bool softwareRenderer() const noexcept { return drawnBySoftware.load(); }

    // The user's choice of mode (0, 1 or 2; anything else is 0): clears the message and the frame
    // statistics, returns to the full scale and restarts.
    void chooseMode (int newMode);
    // Applies the current mode.
    void restart();
    // Makes mode 2's picture: the still source's, else a capture of the scene's next GL frame, else
    // (GPU failed) the software landscape.
    void showStill();
    WindscreenStatus status() const;
    // The live scene is what shows behind the glass.
    bool sceneShowing() const;
    int mode() const noexcept { return currentMode; }
    float renderScale() const noexcept { return scale.load(); }
    bool isAttached() const noexcept { return attached.load(); }
    bool glFailed() const noexcept { return failed.load(); }
    // A world's thread, drawing or still ending a step of its work after its host's context
    // closed, runs.
    bool worldThreadRunning() const noexcept { return worldThread.running(); }
    float steering() const noexcept { return steerMouse.load() + steerKeys.load(); }
    float mouseSteering() const noexcept { return steerMouse.load(); }
    float keySteering() const noexcept { return steerKeys.load(); }
    const SoftwareView& softwareView() const noexcept { return software; }

    // The once-a-vertical-blank step on the message thread: readiness, the once-a-second tick with
    // the load judgement and the fall-back, still conversion and frame pacing.
    void pulse();
    // One software frame into the software view's image (message thread), at the glass's size in
    // pixels on the screen.
    void drawSoftwareFrame (bool advance);
    // The glass's size in the screen's pixels: through the parents' transforms and the display's
    // scale (message thread).
    juce::Point<int> pixelsOnScreen() const;

    // One GL frame into the viewport at (x, y) of the target framebuffer, GL's bottom-left origin
    // (GL thread). Calls only the scene and the feeds: no GL call, and nothing allocated after the
    // first frame.
    void frame (int x, int y, int width, int height, unsigned targetFramebuffer = 0);
    // The host's render callback: the windscreen's rectangle in the host framebuffer's pixels, top
    // left origin. Shows the world's last frame there (nothing before the first) and leaves the GL
    // state as the host expects it; the world's next frame takes the rectangle's size.
    void renderInto (juce::Rectangle<int> area, int fullWidth, int fullHeight);
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    // Renders one posed frame of another, freshly built scene offscreen on the GL thread of the
    // context that draws the windscreen, with the current gear and parked inputs, and hands the
    // picture (null on any failure) to `done` on the message thread, later. `done` must not be
    // empty; it is not called when the context is shutting down or the application quits.
    void firstFrame (std::unique_ptr<Drive> stillScene, int width, int height, std::function<void (juce::Image)> done);

    // Arrow-key steering from the keys held now: -1 left, 1 right, 0 both or none. True while
    // either is held.
    bool arrowsChanged (bool leftDown, bool rightDown);

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool hitTest (int x, int y) override;
    // Whether a press at this point of the parent would land on the windscreen: it shows, holds the
    // point and its scene takes it.
    bool takesPressAt (juce::Point<int> inParent);
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType cause) override;

private:
    juce::OpenGLContext& drawingContext() noexcept;
    void startGlPath();
    void stopGlPath();
    void triggerGlRepaint();
    // Asks for the world's next frame and queues it on the host's GL thread unless one is queued
    // (message thread).
    void requestWorldFrame();
    // Queues the world's job unless one is queued (either thread).
    void queueWorldFrame (juce::OpenGLContext& host);
    // The world's job on the host's GL thread: the software landscape's frame, or (without the
    // world's thread) the scene's build or its frame; nothing while the framework holds the message
    // thread.
    void worldFrame();
    // The world's build, then its frames, in the host's GL jobs.
    void drawWorldInJobs (int width, int height);
    // Builds the scene's GL objects; false (logged, the view failed) when it cannot (GL thread).
    bool buildScene();
    // Builds a scene's GL objects; false with the reason (also a thrown one) when it cannot.
    static bool buildGl (Drive& s, juce::String& reason);

    // The stages of one frame of the scene: its inputs fed in the contract's order up to the render
    // (the feeds called on the way), what the scene answers after it (and the still's read-back
    // into `readBack` while one is asked for), and that outcome kept for the pulse and the status.
    // A world's thread runs the first and last under its link.
    struct FrameStart
    {
        bool capturing = false;
        float renderScale = 1.0f;
    };
    struct FrameOutcome
    {
        bool capturing = false, read = false, ready = false;
        float millis = -1.0f;
        int width = 0, height = 0, readWidth = 0, readHeight = 0;
    };
    FrameStart startFrame (Drive& s);
    static FrameOutcome outcomeOf (Drive& s, const FrameStart& start, std::vector<std::uint8_t>& readBack);
    void keepOutcome (const FrameOutcome& outcome, std::vector<std::uint8_t>& readBack);

    // The scene in the context that draws it (WindscreenGl.cpp); behind a hosted glass, on the
    // world's own thread or in the host's GL jobs.
    struct WorldGl;
    void startWorldThread();
    // Lets the world's thread go: it reaches the windscreen no more (message or host's GL thread).
    void cutWorldThread();
    // Returns the rest its thread takes before the next turn.
    static double worldTurn (WorldGl& world);
    static void closeWorld (WorldGl& world);

    // The software landscape behind a hosted glass: its frame handed to the GL thread (message
    // thread) and uploaded into the world image there (GL thread). Both take softwareMutex only
    // to swap a frame in or out.
    bool glassTakesSoftwareFrames() const;
    void handOverSoftwareFrame();
    void showSoftwareFrame();
    void postStill (std::shared_ptr<Drive> stillScene, int width, int height, int stillGear, bool stillParked,
                    std::function<void (juce::Image)> done);
    void judgeLoad();
    void failScene (const juce::String& reason);
    // Whether the GL named by its identity draws on the machine's cores.
    static bool isSoftwareRenderer (const juce::String& identity);
    // One line in the GPU log: the owner, the GL (`identity`, else the current context's, else none)
    // and the scene's name with the reason (or what the world chose).
    void logLine (const juce::String& reason, const juce::String& identity = {});
    juce::String logEntry (const juce::String& reason, const juce::String& identity) const;

    // Never empty; its operations run on the GL thread (see Drive). Shared with a world's thread,
    // which may draw its last frame after the windscreen went.
    std::shared_ptr<Drive> scene;
    juce::OpenGLContext ownContext;
    std::atomic<juce::OpenGLContext*> hostContext { nullptr }; // set on the message thread, read by renderInto
    std::atomic<bool> attached { false };                      // the GL path runs; message thread writes, GL thread reads
    std::atomic<bool> failed { false };                        // the GPU view could not start; GL thread writes

    // Written on the GL thread each frame, read by the pulse and status (any thread, atomic).
    std::atomic<float> frameMillis { -1.0f };
    std::atomic<float> speed { 2.4f };
    std::atomic<int> frames { 0 };
    std::array<std::atomic<float>, 256> frameRing {}; // a late or torn sample only moves one median
    std::atomic<std::uint32_t> ringCounter { 0 };
    std::atomic<int> sceneWidth { 0 };
    std::atomic<int> sceneHeight { 0 };
    // The world's thread: the wall time of its frames since the last tick, each from its start
    // to its end in the renderer (microseconds), for the judge on a software renderer.
    std::atomic<std::uint64_t> worldBusyMicros { 0 };
    std::atomic<int> worldBusyFrames { 0 };
    std::atomic<bool> drawnBySoftware { false }; // the GL thread writes at each context's creation
    std::mutex identityMutex;                    // guards glName, written there, read by the pulse's log lines
    juce::String glName;

    std::atomic<int> viewWidth { 0 }; // the component's size, for the own context's GL thread
    std::atomic<int> viewHeight { 0 };
    double lastFrameTime = 0.0; // GL thread

    // The hosted glass: the host's GL thread, but the atomics.
    WorldImage worldImage;
    juce::Rectangle<int> glassArea;             // the host's last rectangle for the glass
    juce::Point<int> hostViewport;              // and the framework's viewport size in that render
    int framesAtSize = 0;                       // host renders since either size changed
    std::atomic<std::uint64_t> worldSize { 0 }; // the glass's size once shown twice at it (width << 32 | height)
    // The scene in the current context (its GL objects, its frames to the glass), shared with the
    // world's thread when that draws it; made when a context is created, let go when it closes.
    std::shared_ptr<WorldGl> world;
    std::vector<std::uint8_t> readBackScratch; // a still's read-back on the way to `pixels`
    std::atomic<bool> worldQueued { false };
    std::atomic<bool> worldWanted { false };     // the pulse asked for a frame the world has not begun
    std::atomic<bool> worldFrameFresh { false }; // the world's thread handed the glass a frame the host was not asked to show

    // The software landscape behind a hosted glass goes the same way: the message thread hands
    // each frame over, a GL job uploads it into the world image, and no component repaints for it.
    struct SoftwareFrame
    {
        std::vector<std::uint8_t> indices; // palette indices, top row first
        std::array<juce::uint32, 256> palette {};
        int width = 0, height = 0;
    };
    std::atomic<bool> softwareGlass { false };   // mode 1 on a host's context; message thread writes
    std::atomic<bool> glassCopyFailed { false }; // the GL could not take it; the component paints it
    SoftwareFrame handOver;                      // message thread
    ReadBackMutex softwareMutex;                 // guards the next two, only while they are swapped
    SoftwareFrame pendingFrame;
    bool softwareFresh = false;
    SoftwareFrame uploadFrame;               // GL thread
    std::vector<std::uint32_t> uploadPixels; // GL thread: 0xAARRGGBB words, top row first

    SoftwareView software; // message thread

    // Mode 2: the world draws no frame but a capture asked for. Message thread writes.
    std::atomic<bool> onStill { false };
    std::atomic<bool> captureRequested { false }; // the still handshake: message thread asks,
    std::atomic<bool> captured { false };         // the GL thread answers
    ReadBackMutex readBackMutex;
    std::vector<std::uint8_t> pixels; // guarded by readBackMutex (GL thread fills, the pulse converts)
    int pixelWidth = 0;
    int pixelHeight = 0;

    // Message thread.
    juce::Image stillImage;
    std::function<juce::Image()> stillSource;
    bool stillFromSource = false;

    std::atomic<bool> ready { false }; // the scene's last answer; GL thread writes
    bool readyShown = false;           // message thread

    std::atomic<float> steerMouse { 0.0f }; // message thread writes, GL thread reads
    std::atomic<float> steerKeys { 0.0f };
    float dragAnchorX = 0.0f;

    std::atomic<float> scale { 1.0f }; // the render scale; message thread writes, GL thread reads

    // Message thread.
    float maxScale = 1.0f;
    int currentMode = 0;
    int targetFps = 60;
    int pacedFps = 60;
    Clock clock; // also called on the GL thread; the clocks given must be thread-safe
    double lastPaced = 0.0;
    double lastFpsTick = 0.0;
    float framesPerSecond = 0.0f;
    juce::String message;
    std::uint32_t ringConsumed = 0;
    std::vector<float> scratch; // the median's room, reserved once
    LoadJudge loadJudge;

    WorldThread worldThread;
    juce::VBlankAttachment pulseAttachment;
};
} // namespace kestruneamp::tallowby
