#include "kit/HeldInput.h"
#include "windscreen/GpuLog.h"
#include "windscreen/Windscreen.h"
#include "windscreen/WorldSteps.h"

#include "FenceCalls.h"
#include "GlHost.h"
#include "MessageLoop.h"
#include "ServerInput.h"
#include "StubDrive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include <sys/resource.h>

using namespace kestruneamp;
using namespace juce::gl;
using kestrune::testing::GlHost;
using kestrune::testing::StubDrive;
using tallowby::Windscreen;

namespace
{
// The waits for a context's frames end as soon as they are in; on a loaded machine the software
// renderer can take long over a first frame, so they allow as long as the GL test host does.
constexpr int glWait = 120000;

std::string logText()
{
    std::ifstream in (tallowby::gpuLogFile(), std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

// The nice values of the process's threads that the software GL names its drawing threads.
std::vector<int> softwareDrawingThreadRanks()
{
    std::vector<int> ranks;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().startsWith ("llvmpipe"))
            ranks.push_back (getpriority (PRIO_PROCESS, static_cast<id_t> (task.getFileName().getIntValue())));
    return ranks;
}

int occurrences (const std::string& text, const std::string& part)
{
    int n = 0;
    for (auto at = text.find (part); at != std::string::npos; at = text.find (part, at + 1))
        ++n;
    return n;
}

// The GL state a scene may leave behind, as seen on the GL thread.
struct GlState
{
    GLint framebuffer = -1, vertexArray = -1, program = -1;
    GLboolean depth = GL_TRUE, cull = GL_TRUE, scissor = GL_TRUE, blend = GL_TRUE;

    static GlState now()
    {
        GlState s;
        glGetIntegerv (GL_FRAMEBUFFER_BINDING, &s.framebuffer);
        glGetIntegerv (GL_VERTEX_ARRAY_BINDING, &s.vertexArray);
        glGetIntegerv (GL_CURRENT_PROGRAM, &s.program);
        s.depth = glIsEnabled (GL_DEPTH_TEST);
        s.cull = glIsEnabled (GL_CULL_FACE);
        s.scissor = glIsEnabled (GL_SCISSOR_TEST);
        s.blend = glIsEnabled (GL_BLEND);
        return s;
    }

    bool clean() const
    {
        return framebuffer == 0 && vertexArray == 0 && program == 0 && depth == GL_FALSE && cull == GL_FALSE && scissor == GL_FALSE
               && blend == GL_FALSE;
    }
};

// Stills of stub scenes through a windscreen drawn by a host's context.
struct StillBench
{
    GlHost host;
    double now = 10.0;
    Windscreen windscreen { std::make_unique<StubDrive>(), [this] { return now; } };

    StillBench()
    {
        windscreen.setHostContext (&host.context());
        EXPECT_TRUE (host.waitUntilCreated());
    }

    // Requests stills of the sizes in order; returns the images in the order their callbacks came.
    std::vector<juce::Image> stills (std::initializer_list<std::pair<int, int>> sizes, std::function<void (StubDrive&)> prepare = {})
    {
        std::vector<juce::Image> images;
        for (const auto& [width, height] : sizes)
        {
            auto scene = std::make_unique<StubDrive>();
            if (prepare)
                prepare (*scene);
            windscreen.firstFrame (std::move (scene), width, height, [&images] (juce::Image image) { images.push_back (image); });
        }
        EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&] { return images.size() == sizes.size(); }, glWait));
        return images;
    }
};
} // namespace

TEST (WindscreenGpuView, aSceneThatCannotBuildIsLoggedOnceAndTheViewFallsBackAtTheNextTick)
{
    const struct
    {
        std::string error;
        bool throws;
        std::string headline;
    } cases[] = {
        { "", false, "Stub: its GPU view would not start" },
        { "the\tsky shader did not build\nline 2", false, "Stub: the sky shader did not build / line 2" },
        { "", true, "Stub: the stub's build threw" },
    };
    for (const auto& c : cases)
    {
        // The clock is read on the GL thread too, while this thread moves it on.
        std::atomic<double> now { 10.0 };
        auto scene = std::make_unique<StubDrive>();
        scene->buildSucceeds = false;
        scene->buildError = c.error;
        scene->throwsInBuild = c.throws;
        Windscreen windscreen (std::move (scene), [&now] { return now.load(); });
        windscreen.label = "Cindral  Standalone";
        windscreen.setSize (64, 48);
        windscreen.addToDesktop (0);
        windscreen.setVisible (true);
        windscreen.chooseMode (0);
        EXPECT_TRUE (windscreen.isAttached());

        ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return windscreen.glFailed() && logText().find (c.headline) != std::string::npos; }, glWait))
            << c.headline;
        const auto log = logText();
        EXPECT_EQ (occurrences (log, c.headline + "\n"), 1) << log;
        EXPECT_EQ (occurrences (log, "  Cindral  Standalone  |  GL: "), occurrences (log, "\n")) << log;
        EXPECT_EQ (occurrences (log, "GL: no context"), 0) << log;

        now.store (now.load() + 1.0);
        windscreen.pulse();
        const auto status = windscreen.status();
        EXPECT_EQ (status.mode, 1);
        EXPECT_EQ (status.message, "the GPU's shaders did not build");
        EXPECT_FALSE (windscreen.isAttached());
        EXPECT_EQ (occurrences (logText(), c.headline + "\n"), 1);
    }
}

// On the world's own thread; in GL jobs on the host's thread, by choice and where the GL cannot
// make the world's context (which the GPU log then says, once). A world drawn on its own thread by a
// software renderer (as the test's GL on a virtual screen is) says that too, once a context.
TEST (WindscreenGpuView, drawsIntoTheHostsGlassRectangleAndLeavesItsStateClean)
{
    const std::string refusal = "the test's GL makes no second context";
    const std::string softwareNote = "the world runs on a software renderer";
    const struct
    {
        const char* name;
        bool onItsOwnThread, contextRefused, apart;
    } cases[] = { { "own thread, context apart", true, false, true },
                  { "own thread, context shared", true, false, false },
                  { "host's jobs", false, false, true },
                  { "own context refused", true, true, true } };
    for (const auto& c : cases)
    {
        std::atomic<double> now { 10.0 }; // read on the GL threads too
        Windscreen windscreen (std::make_unique<StubDrive>(), [&now] { return now.load(); });
        windscreen.worldOnItsOwnThread = c.onItsOwnThread;
        windscreen.worldApartOnSoftware = c.apart;
        if (c.contextRefused)
            windscreen.worldContextOpener = [&refusal] (const tallowby::WorldContext::Share&, std::string& reason) {
                reason = refusal;
                return std::unique_ptr<tallowby::WorldContext>();
            };
        std::atomic<bool> drawn { false };
        juce::uint8 below[4] = {}, above[4] = {}, outside[4] = {};
        GlState after;
        const auto notesBefore = occurrences (logText(), softwareNote);

        GlHost::Callbacks callbacks;
        callbacks.created = [&] { windscreen.newOpenGLContextCreated(); };
        callbacks.closing = [&] { windscreen.openGLContextClosing(); };
        callbacks.render = [&] (GlHost&) {
            glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
            glClear (GL_COLOR_BUFFER_BIT);
            // The glass: 40 x 20 at (10, 8) from the top left of a 96 x 64 frame, rows 36 .. 55 in GL's.
            windscreen.renderInto ({ 10, 8, 40, 20 }, 96, 64);
            after = GlState::now();
            glReadPixels (20, 38, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, below);
            glReadPixels (20, 53, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, above);
            glReadPixels (60, 38, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, outside);
            drawn = true;
        };
        {
            GlHost host (96, 64, callbacks);
            windscreen.setHostContext (&host.context());
            windscreen.chooseMode (0);
            // The windscreen is on no screen: the test runs its pulse, which asks for the scene's
            // build and then its frames, each followed by a host frame.
            ASSERT_TRUE (kestrune::testing::runMessagesUntil (
                [&] {
                    now = now.load() + 0.02;
                    windscreen.pulse();
                    return windscreen.status().width > 0;
                },
                glWait))
                << c.name;
            // A host frame once the scene's frame was handed over shows it (on its own thread the
            // world hands it over just after its frame).
            const auto shown = [&] {
                drawn = false;
                host.context().triggerRepaint();
                return kestrune::testing::runMessagesUntil ([&] { return drawn.load(); }, glWait) && below[2] == 255;
            };
            EXPECT_TRUE (kestrune::testing::runMessagesUntil (shown, glWait)) << c.name;
            // The software GL's drawing threads of a context apart are the world's, ranked with its
            // thread once it drew; the host's keep the process's rank.
            const auto ranks = softwareDrawingThreadRanks();
            const int processRank = getpriority (PRIO_PROCESS, 0);
            if (c.onItsOwnThread && ! c.contextRefused && windscreen.softwareRenderer() && ! ranks.empty() && processRank < 19)
            {
                const auto ranked = std::count (ranks.begin(), ranks.end(), 19);
                EXPECT_EQ (ranked > 0, c.apart) << c.name << ": drawing threads ranked below the host's: " << ranked;
                EXPECT_GT (std::count (ranks.begin(), ranks.end(), processRank), 0) << c.name << ": the host's drawing threads were ranked";
            }
            host.context().detach();
        }
        // The world's thread releases the scene's GL objects after the host's context closed.
        EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&] { return ! windscreen.worldThreadRunning(); }, glWait))
            << c.name << ": the world's thread still ran after its host's context closed";
        EXPECT_FALSE (windscreen.glFailed()) << c.name;
        EXPECT_EQ (below[2], 255) << c.name; // the scene's lower band is blue
        EXPECT_EQ (above[0], 255) << c.name; // its upper band red
        EXPECT_EQ (outside[0] + outside[1] + outside[2], 0) << c.name;
        EXPECT_TRUE (after.clean()) << c.name;
        // The scene drew a frame of the glass's size at the origin of the windscreen's own frame
        // buffer, which the host's frames copy into the glass.
        const auto& stub = static_cast<StubDrive&> (windscreen.drive());
        EXPECT_EQ (juce::Rectangle<int> (stub.renderX, stub.renderY, stub.renderWidth, stub.renderHeight), juce::Rectangle<int> (0, 0, 40, 20));
        EXPECT_EQ (stub.calls().back(), "releaseGl") << c.name;
        EXPECT_EQ (occurrences (logText(), refusal), c.contextRefused ? 1 : 0) << c.name;
        const bool noted = c.onItsOwnThread && ! c.contextRefused && windscreen.softwareRenderer();
        EXPECT_EQ (occurrences (logText(), softwareNote) - notesBefore, noted ? 1 : 0) << c.name;
    }
}

// The world's frames go over to the glass with a GL fence each way: the glass's GL waits for the
// world's fence before it reads a frame, and the world's GL for the glass's fence before it draws
// into a slot the glass gave back (else, on a GL that runs the two contexts' work side by side, the
// world would draw into a texture the glass still copies).
TEST (WindscreenGpuView, eachSideWaitsForTheFenceTheOtherHandedOverWithAFrame)
{
    using kestrune::testing::FenceCalls;
    std::atomic<double> now { 10.0 }; // read on the GL threads too
    Windscreen windscreen (std::make_unique<StubDrive>(), [&now] { return now.load(); });
    GlHost::Callbacks callbacks;
    callbacks.created = [&] { windscreen.newOpenGLContextCreated(); };
    callbacks.closing = [&] { windscreen.openGLContextClosing(); };
    callbacks.render = [&] (GlHost&) { windscreen.renderInto ({ 10, 8, 40, 20 }, 96, 64); };
    const auto waitedFor = [] (bool byTheWorld) {
        const auto calls = FenceCalls::calls();
        for (const auto& wait : calls)
            if (! wait.made && wait.onTheWorldsThread == byTheWorld)
                for (const auto& made : calls)
                    if (made.made && made.onTheWorldsThread != byTheWorld && made.fence == wait.fence)
                        return true;
        return false;
    };
    // A world that shares its context with the host's (a software GL's takes one apart, whose
    // frames go over copied).
    windscreen.worldApartOnSoftware = false;
    FenceCalls::clear();
    {
        GlHost host (96, 64, callbacks);
        windscreen.setHostContext (&host.context());
        windscreen.chooseMode (0);
        FenceCalls::recording = true;
        // A few frames of a stub scene: far less than the bound even on a loaded machine.
        kestrune::testing::runMessagesUntil (
            [&] {
                now = now.load() + 0.02;
                windscreen.pulse();
                host.context().triggerRepaint();
                return waitedFor (true) && waitedFor (false);
            },
            30000);
        FenceCalls::recording = false;
        EXPECT_TRUE (waitedFor (false)) << "in 30 s the glass's GL never waited for a fence the world handed over with a frame";
        EXPECT_TRUE (waitedFor (true)) << "in 30 s the world's GL never waited for a fence the glass handed back with a slot";
        host.context().detach();
    }
    EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&] { return ! windscreen.worldThreadRunning(); }, glWait))
        << "the world's thread still ran after its host's context closed";
}

namespace
{
// The editors' arrangement of the glass: a window with a context of its own that paints its
// components, so that the framework holds the message thread through each of its frames, and
// forwards its renders to the windscreen, which takes the middle of the window (an eighth of the
// width and a sixth of the height in from each side). The window's face is a flat colour around
// the glass. It counts the presses on the glass, the keys that reach it, its paints and the
// context's renders.
class GlassHost : public juce::Component, private juce::OpenGLRenderer
{
public:
    static inline const juce::Colour faceColour { 0xFF20C040u };

    GlassHost (std::unique_ptr<StubDrive> scene, int width, int height, Windscreen::Clock clock = {})
        : windscreen (std::move (scene), std::move (clock))
    {
        setOpaque (true);
        setWantsKeyboardFocus (true);
        addAndMakeVisible (windscreen);
        setSize (width, height);
        windscreen.addMouseListener (&presses, false);
        windscreen.setHostContext (&context);
        context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
        context.setRenderer (this);
        context.setComponentPaintingEnabled (true);
        context.setContinuousRepainting (false);
        context.attachTo (*this);
        addToDesktop (0);
        setTopLeftPosition (0, 0);
        setVisible (true);
        windscreen.chooseMode (0);
    }

    ~GlassHost() override
    {
        windscreen.removeMouseListener (&presses);
        context.detach();
    }

    static juce::Rectangle<int> glassOf (int width, int height) { return { width / 8, height / 6, width * 3 / 4, height * 2 / 3 }; }

    void resized() override
    {
        windscreen.setBounds (glassOf (getWidth(), getHeight()));
        size = { getWidth(), getHeight() };
    }

    void paint (juce::Graphics& g) override
    {
        ++paints;
        if (windscreen.getBounds().contains (g.getClipBounds()))
            ++glassPaints;
        g.excludeClipRegion (windscreen.getBounds());
        g.fillAll (juce::Colour (face.load()));
    }

    bool keyPressed (const juce::KeyPress&) override
    {
        ++keys;
        return true;
    }

    struct Presses : juce::MouseListener
    {
        void mouseDown (const juce::MouseEvent&) override { ++count; }
        std::atomic<int> count { 0 };
    } presses;
    std::atomic<int> keys { 0 }, paints { 0 }, glassPaints { 0 }, renders { 0 };
    std::atomic<juce::uint32> face { faceColour.getARGB() }; // the colour its paint fills the face with
    juce::OpenGLContext context;
    Windscreen windscreen;

private:
    void newOpenGLContextCreated() override { windscreen.newOpenGLContextCreated(); }
    void renderOpenGL() override
    {
        const double r = context.getRenderingScale();
        const auto s = size.load();
        glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        windscreen.renderInto ((glassOf (s.x, s.y).toDouble() * r).toNearestInt(), juce::roundToInt (s.x * r), juce::roundToInt (s.y * r));
        ++renders;
    }
    void openGLContextClosing() override { windscreen.openGLContextClosing(); }

    std::atomic<juce::Point<int>> size {}; // the window's, for the GL thread
};

// A hold on a stub scene's renders: the first render of the width it is armed for waits until
// released, or for 30 s at most, so that a render that holds the message thread too ends the case
// (failing it) instead of hanging it. It also notes a render made while the framework held the
// message thread. The scene, which the world's thread may still draw after the case, shares what
// the hold's renders read, and a hold that goes releases them.
struct RenderHold
{
    struct State
    {
        std::atomic<int> width { 0 }; // 0: any render; negative: none
        std::atomic<bool> entered { false }, holding { false }, release { false }, drawnUnderTheLock { false };
    };

    explicit RenderHold (StubDrive& stub)
    {
        stub.duringRender = [s = state, &stub] {
            s->drawnUnderTheLock = s->drawnUnderTheLock.load() || juce::MessageManager::existsAndIsLockedByCurrentThread();
            const int wanted = s->width.load();
            if (wanted < 0 || (wanted > 0 && stub.renderWidth != wanted) || s->entered.exchange (true))
                return;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
            s->holding = true;
            while (! s->release && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            s->holding = false;
        };
    }
    ~RenderHold() { release = true; }
    RenderHold (const RenderHold&) = delete;
    RenderHold& operator= (const RenderHold&) = delete;

    const std::shared_ptr<State> state = std::make_shared<State>();
    std::atomic<int>& width = state->width;
    std::atomic<bool>& entered = state->entered;
    std::atomic<bool>& holding = state->holding;
    std::atomic<bool>& release = state->release;
    std::atomic<bool>& drawnUnderTheLock = state->drawnUnderTheLock;
};

// A window of 160 x 120 whose world's first frame is held, made only where the X server has its
// test extension.
struct HeldWorld
{
    HeldWorld()
    {
        if (! input.ready())
            return;
        auto scene = std::make_unique<StubDrive>();
        hold.emplace (*scene);
        host.emplace (std::move (scene), 160, 120);
    }

    // The window shows its face on the screen and its world's first frame began (and is held).
    bool began()
    {
        return host && kestrune::testing::runMessagesUntil ([&] {
                   return host->getPeer() != nullptr && hold->entered.load()
                          && input.grab ({ 3, 3, 1, 1 }).getPixelAt (0, 0) == juce::Colour (host->face.load());
               },
                                                            glWait);
    }

    kestrune::testing::ServerInput input;
    std::optional<RenderHold> hold;
    std::optional<GlassHost> host;
};
} // namespace

// While a frame of the world takes its time (a scene that holds its render), a click on the glass
// and a key reach the window and are handled, and the scene was never drawn while the framework
// held the message thread.
TEST (WindscreenHostedGlass, aClickAndAKeyAreHandledWhileAFrameOfTheWorldIsHeld)
{
    HeldWorld held;
    ASSERT_TRUE (held.began()) << "no X server with its test extension, or no world's frame began";
    auto& hold = *held.hold;
    auto& host = *held.host;
    // The window's frames go on meanwhile, and a frame's buffer swap waits for the X server's
    // answer on the framework's connection, reading any event that came with it into the X
    // library's queue, which the framework's message loop does not see: the window watches for
    // such input as every editor does.
    const kestruneamp::HeldInputWatch heldInput;
    const juce::Point<int> centre = host.windscreen.getScreenBounds().getCentre();
    const auto handled = [&] (const std::atomic<int>& count) { return kestrune::testing::runMessagesUntil ([&] { return count > 0; }, glWait); };

    held.input.focus (host.getPeer()->getNativeHandle());
    held.input.click (centre);
    const bool clicked = handled (host.presses.count);
    held.input.press (0x61); // the key "a", which the glass leaves to the window
    const bool keyed = handled (host.keys);
    const bool stillHeld = hold.holding.load();
    hold.release = true;

    EXPECT_TRUE (clicked);
    EXPECT_TRUE (keyed);
    EXPECT_TRUE (stillHeld) << "the click and the key came only after the world's frame";
    EXPECT_FALSE (hold.drawnUnderTheLock);
}

// While a frame of the world takes its time, the window's frames go on: a face that repaints in
// another colour shows it on the screen before the world's frame ends.
TEST (WindscreenHostedGlass, aRepaintedFaceReachesTheScreenWhileAFrameOfTheWorldIsHeld)
{
    HeldWorld held;
    ASSERT_TRUE (held.began()) << "no X server with its test extension, or no world's frame began";
    auto& hold = *held.hold;
    auto& host = *held.host;

    const juce::Colour repainted (0xFFE04080u);
    host.face = repainted.getARGB();
    host.repaint();
    const auto corner = host.getScreenBounds().getTopLeft() + juce::Point<int> (3, 3);
    bool shown = false;
    kestrune::testing::runMessagesUntil (
        [&] {
            shown = held.input.grab ({ corner.x, corner.y, 1, 1 }).getPixelAt (0, 0) == repainted;
            return shown || ! hold.holding.load();
        },
        glWait);
    const bool stillHeld = hold.holding.load();
    hold.release = true;

    EXPECT_TRUE (shown);
    EXPECT_TRUE (stillHeld) << "the face's repaint reached the screen only after the world's frame";
    EXPECT_FALSE (hold.drawnUnderTheLock);
}

// A window made larger shows its face at the new size while the world's first frame at that size
// is still being drawn: the screen shows no face of the old size and nothing left of the old
// frame, and the glass shows the world's last frame stretched.
TEST (WindscreenHostedGlass, aResizedWindowShowsItsFaceAtTheNewSizeBeforeTheWorldsFrameAtIt)
{
    kestrune::testing::ServerInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    auto scene = std::make_unique<StubDrive>();
    RenderHold hold (*scene);
    hold.width = -1;
    GlassHost host (std::move (scene), 160, 120);
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return host.windscreen.status().width > 0; }, glWait)) << "the world's first frame never came";

    hold.width = GlassHost::glassOf (320, 240).getWidth();
    host.setSize (320, 240);
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return hold.entered.load(); }, glWait)) << "the world's frame at the new size never began";
    const auto screen = input.grab (host.getScreenBounds());
    const bool stillHeld = hold.holding.load();
    hold.release = true;

    ASSERT_TRUE (screen.isValid());
    EXPECT_TRUE (stillHeld) << "the face at the new size waited for the world's frame";
    const auto glass = GlassHost::glassOf (320, 240);
    // The face all round the glass, also where the old window ended; in the glass the scene's
    // bands (blue below, red above) of its frame at the old size.
    for (const auto at : { juce::Point<int> (3, 3), { 316, 3 }, { 3, 236 }, { 316, 236 }, { 160, 225 }, { 300, 120 } })
        EXPECT_EQ (screen.getPixelAt (at.x, at.y), GlassHost::faceColour) << at.toString();
    EXPECT_EQ (screen.getPixelAt (glass.getCentreX(), glass.getBottom() - 5).getBlue(), 255);
    EXPECT_EQ (screen.getPixelAt (glass.getCentreX(), glass.getY() + 5).getRed(), 255);
}

// The software landscape behind a hosted glass shows through the host's frames, stretched without
// smoothing, and none of its frames repaints a component of the window (each such paint would
// hold the message thread in the framework's frame).
TEST (WindscreenHostedGlass, theSoftwareLandscapeShowsWithoutRepaintingTheWindow)
{
    kestrune::testing::ServerInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    std::atomic<double> now { 10.0 }; // the test's: each software frame comes when it moves on
    GlassHost host (std::make_unique<StubDrive>(), 320, 240, [&now] { return now.load(); });
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return host.renders > 2; }, glWait));
    const auto renderedAfter = [&] (int count) { return kestrune::testing::runMessagesUntil ([&] { return host.renders >= count; }, glWait); };

    // The mode's own repaints (the glass, and the face once the pulse sees the world no longer
    // shown) are asked for here, before any frame of the landscape, and are in one paint.
    const int paintsBefore = host.paints;
    host.windscreen.chooseMode (1);
    host.windscreen.pulse();
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return host.paints > paintsBefore; }, glWait));
    const int rendersThen = host.renders + 1;
    host.context.triggerRepaint();
    ASSERT_TRUE (renderedAfter (rendersThen));
    const int paints = host.paints, glassPaints = host.glassPaints;
    // Each step waits for its own frame, drawn by the windscreen's pulse, and a render of the
    // host's after it, so that no two steps of the clock end in one frame on a slow machine.
    auto& software = host.windscreen.softwareView();
    for (int frame = 0; frame < 10; ++frame)
    {
        const int drawn = software.frames, rendered = host.renders + 1;
        now = now.load() + 0.02;
        ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return software.frames > drawn; }, glWait)) << "frame " << frame;
        ASSERT_TRUE (renderedAfter (rendered)) << "frame " << frame;
    }
    // None repaints the glass; the whole window may be painted once or twice when the window
    // system (or the framework, hearing of the window's place late) asks for it, but a face
    // repainted for each frame would be painted about ten times.
    EXPECT_EQ (host.glassPaints - glassPaints, 0);
    EXPECT_LE (host.paints - paints, 2);

    // The last frame is drawn (and so handed over); two more frames of the host's: the second
    // begins only after the first, which showed it, went to the screen.
    for (int i = 0; i < 2; ++i)
    {
        const int count = host.renders + 1;
        host.context.triggerRepaint();
        ASSERT_TRUE (renderedAfter (count));
    }
    const auto shown = input.grab (host.getScreenBounds());
    const auto& frame = host.windscreen.softwareView().image();
    ASSERT_TRUE (shown.isValid() && frame.isValid());
    const auto glass = GlassHost::glassOf (320, 240);
    int compared = 0;
    for (int y = 0; y < glass.getHeight(); y += 7)
        for (int x = 0; x < glass.getWidth(); x += 5)
        {
            // Pixels whose source lies well inside one pixel of the frame.
            const double u = (x + 0.5) * frame.getWidth() / glass.getWidth(), v = (y + 0.5) * frame.getHeight() / glass.getHeight();
            if (u - std::floor (u) < 0.2 || u - std::floor (u) > 0.8 || v - std::floor (v) < 0.2 || v - std::floor (v) > 0.8)
                continue;
            ++compared;
            EXPECT_EQ (shown.getPixelAt (glass.getX() + x, glass.getY() + y), frame.getPixelAt (static_cast<int> (u), static_cast<int> (v)))
                << x << ", " << y;
        }
    EXPECT_GT (compared, 100);
}

// A host that closes, hides or re-parents the editor detaches its context, and a closed editor
// goes: both return while the world's frame in progress is still held, and the world's thread ends
// that frame alone, releases the scene's GL objects and lets the scene go after them.
TEST (WindscreenHostedGlass, detachingTheHostsContextAndClosingReturnWhileAFrameOfTheWorldIsHeld)
{
    auto scene = std::make_unique<StubDrive>();
    RenderHold hold (*scene);
    std::vector<std::string> callsAtTheEnd;
    std::atomic<bool> sceneGone { false };
    scene->onDestroy = [&] (const StubDrive& stub) {
        callsAtTheEnd = stub.calls();
        sceneGone = true;
    };
    std::optional<GlassHost> host;
    host.emplace (std::move (scene), 160, 120);
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return hold.entered.load(); }, glWait)) << "no world's frame began";

    host->context.detach();
    const bool heldAfterTheDetach = hold.holding.load();
    const bool threadRan = host->windscreen.worldThreadRunning();
    host.reset();
    const bool heldAfterTheClose = hold.holding.load();
    hold.release = true;

    EXPECT_TRUE (heldAfterTheDetach) << "the detach waited for the world's frame";
    EXPECT_TRUE (threadRan);
    EXPECT_TRUE (heldAfterTheClose) << "the close waited for the world's frame";
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return sceneGone.load(); }, glWait)) << "the world's thread never let the scene go";
    ASSERT_FALSE (callsAtTheEnd.empty());
    EXPECT_EQ (callsAtTheEnd.back(), "releaseGl");
}

// A host that closes the editor while its world is in its first build (seconds of compiles on a
// software GL with its shader cache empty) lets the world go: the build ends at its next step, and
// the world's thread releases the scene and ends within half a second of the step in progress,
// however long the rest of the build would take (a host freeing the edition's last instance waits
// that long, while the framework's shutdown joins the thread); the build let go is logged as no
// failure.
TEST (WindscreenHostedGlass, aWorldClosedInsideItsFirstBuildEndsAfterTheBuildsStepInProgress)
{
    using Clock = std::chrono::steady_clock;
    auto scene = std::make_unique<StubDrive>();
    std::atomic<bool> entered { false }, release { false }, sceneGone { false };
    std::atomic<int> laterSteps { 0 };
    scene->duringBuild = [&] {
        entered = true;
        const auto deadline = Clock::now() + std::chrono::seconds (30);
        while (! release && Clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        // The rest of the build: twenty steps of a quarter of a second.
        for (int step = 0; step < 20; ++step)
        {
            if (! tallowby::worldGoesOn())
                return false;
            ++laterSteps;
            std::this_thread::sleep_for (std::chrono::milliseconds (250));
        }
        return true;
    };
    std::vector<std::string> callsAtTheEnd;
    scene->onDestroy = [&] (const StubDrive& stub) {
        callsAtTheEnd = stub.calls();
        sceneGone = true;
    };
    const auto logBefore = logText();
    std::optional<GlassHost> host;
    host.emplace (std::move (scene), 160, 120);
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return entered.load(); }, glWait)) << "the world's build never began";

    host.reset();
    const auto stop = Clock::now();
    release = true;
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return sceneGone.load(); }, 10000))
        << "the world's thread still held the scene 10 s after the build's step in progress ended";
    const auto ended = Clock::now() - stop;
    EXPECT_LT (ended, std::chrono::milliseconds (500)) << std::chrono::duration_cast<std::chrono::milliseconds> (ended).count() << " ms";
    EXPECT_EQ (laterSteps, 0) << "steps the build took after the world was let go";
    ASSERT_FALSE (callsAtTheEnd.empty());
    EXPECT_EQ (callsAtTheEnd.back(), "releaseGl");
    EXPECT_EQ (logText(), logBefore) << "the build let go was logged";
}

// A host hides the editor's window and shows it again (its context detaches and attaches): the
// world shows in the glass again, drawn anew.
TEST (WindscreenHostedGlass, showsTheWorldAgainAfterTheWindowIsHiddenAndShown)
{
    kestrune::testing::ServerInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    auto scene = std::make_unique<StubDrive>();
    auto& stub = *scene;
    GlassHost host (std::move (scene), 160, 120);
    const auto glass = GlassHost::glassOf (160, 120);
    // The glass shows the scene's lower band, blue.
    const auto worldShown = [&] {
        const auto below = host.getScreenPosition() + juce::Point<int> (glass.getCentreX(), glass.getBottom() - 5);
        return kestrune::testing::runMessagesUntil (
            [&] { return host.isShowing() && input.grab ({ below.x, below.y, 1, 1 }).getPixelAt (0, 0).getBlue() == 255; }, glWait);
    };
    ASSERT_TRUE (worldShown()) << "the world never showed";

    host.setVisible (false);
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return ! host.context.isAttached(); }, glWait)) << "the hidden window's context never closed";
    stub.clearCalls();
    host.face = juce::Colours::black.getARGB();
    host.setVisible (true);
    host.repaint();

    EXPECT_TRUE (worldShown()) << "the world did not show again";
    const auto calls = stub.calls();
    EXPECT_EQ (std::count (calls.begin(), calls.end(), "buildGl"), 1);
    EXPECT_GE (std::count (calls.begin(), calls.end(), "render"), 1);
}

// On the still the world draws the capture and no frame after it: a pulse that came while the
// capture's frame was drawn asked for it again, and the frame it would bring, a whole frame of the
// scene on a software GL, is one that nobody sees.
TEST (WindscreenHostedGlass, onTheStillTheWorldDrawsItsCaptureAndNoFrameAfterIt)
{
    // Shared with the scene, which the world's thread may still hold after the case.
    struct Capture
    {
        std::atomic<bool> entered { false }, release { false }, done { false };
        std::atomic<int> rendersAfter { 0 };
    };
    const auto capture = std::make_shared<Capture>();
    auto scene = std::make_unique<StubDrive>();
    auto& stub = *scene;
    // The capture's render (the scene posed, not live) is held until released, for 30 s at most.
    stub.duringRender = [capture, &stub] {
        if (capture->done)
            ++capture->rendersAfter;
        if (capture->done || stub.live)
            return;
        capture->entered = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (! capture->release && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        capture->done = true;
    };
    GlassHost host (std::move (scene), 160, 120);
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return host.windscreen.status().width > 0; }, glWait)) << "the world's first frame never came";

    host.windscreen.chooseMode (2);
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return capture->entered.load(); }, glWait)) << "the still's capture never began";
    host.windscreen.pulse(); // the display's pulse while the capture is drawn
    capture->release = true;
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return host.windscreen.status().width > 0 && ! host.windscreen.isAttached(); }, glWait))
        << "the still never showed";
    // Every frame the world began is counted once its thread has ended.
    host.context.detach();
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return ! host.windscreen.worldThreadRunning(); }, glWait))
        << "the world's thread never ended";
    EXPECT_EQ (capture->rendersAfter, 0) << "frames of the world after the still's capture";
}

TEST (WindscreenStillFrame, isTheScenesPosedFrameAtItsReportedSizeRightSideUpAndOpaque)
{
    StillBench bench;
    bench.windscreen.gear = 2;
    bench.windscreen.parked = true;
    std::vector<std::string> calls;
    int posedGear = 0;
    bool parked = false;
    const auto images = bench.stills ({ { 8, 6 }, { 1, 5 } }, [&] (StubDrive& scene) {
        scene.onDestroy = [&] (const StubDrive& s) {
            if (calls.empty())
            {
                calls = s.calls();
                posedGear = s.posedGear;
                parked = s.parked;
            }
        };
    });
    ASSERT_EQ (images.size(), 2u);

    const auto& still = images[0];
    ASSERT_TRUE (still.isValid());
    EXPECT_EQ (still.getWidth(), 8);
    EXPECT_EQ (still.getHeight(), 6);
    for (int x = 0; x < 8; ++x)
    {
        EXPECT_EQ (still.getPixelAt (x, 0), juce::Colour (255, 0, 0)) << x;
        EXPECT_EQ (still.getPixelAt (x, 5), juce::Colour (0, 0, 255)) << x;
    }
    // A side of 1 pixel is rendered at 2: the scene's size wins.
    EXPECT_EQ (images[1].getWidth(), 2);
    EXPECT_EQ (images[1].getHeight(), 5);

    const std::vector<std::string> expected { "buildGl", "setGear", "setHaste", "setParked", "setLive", "steer", "setOption",
                                              "setSwitches", "pose", "render", "readPixels", "releaseGl" };
    EXPECT_EQ (calls, expected);
    EXPECT_EQ (posedGear, 2);
    EXPECT_TRUE (parked);
}

TEST (WindscreenStillFrame, answersRequestsInOrderAndLeavesTheGlStateClean)
{
    StillBench bench;
    const auto images = bench.stills ({ { 3, 4 }, { 5, 6 }, { 7, 8 } });
    ASSERT_EQ (images.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (images[static_cast<std::size_t> (i)].getWidth(), 3 + 2 * i);

    GlState state;
    ASSERT_TRUE (bench.host.runOnGlThread ([&] { state = GlState::now(); }));
    EXPECT_TRUE (state.clean());
}

TEST (WindscreenStillFrame, isNullWhenTheSceneCannotBuildOrTheGpuViewFailed)
{
    StillBench bench;
    const auto images = bench.stills ({ { 4, 4 } }, [] (StubDrive& scene) { scene.buildSucceeds = false; });
    ASSERT_EQ (images.size(), 1u);
    EXPECT_TRUE (images[0].isNull());

    bench.windscreen.newOpenGLContextCreated(); // on the message thread: no context current, so it fails
    const auto afterFailure = bench.stills ({ { 4, 4 } });
    ASSERT_EQ (afterFailure.size(), 1u);
    EXPECT_TRUE (afterFailure[0].isNull());
}
