#include "windscreen/GpuLog.h"
#include "windscreen/Windscreen.h"

#include "GlHost.h"
#include "MessageLoop.h"
#include "StubDrive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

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

TEST (WindscreenGpuView, drawsIntoTheHostsGlassRectangleAndLeavesItsStateClean)
{
    double now = 10.0;
    Windscreen windscreen (std::make_unique<StubDrive>(), [&now] { return now; });
    std::atomic<bool> drawn { false };
    juce::uint8 below[4] = {}, above[4] = {}, outside[4] = {};
    GlState after;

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
        ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return drawn.load(); }, glWait));
        // Let a frame land with the scene built.
        drawn = false;
        host.context().triggerRepaint();
        ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return drawn.load(); }, glWait));
        host.context().detach();
    }
    EXPECT_FALSE (windscreen.glFailed());
    EXPECT_EQ (below[2], 255); // the scene's lower band is blue
    EXPECT_EQ (above[0], 255); // its upper band red
    EXPECT_EQ (outside[0] + outside[1] + outside[2], 0);
    EXPECT_TRUE (after.clean());
    const auto& stub = static_cast<StubDrive&> (windscreen.drive());
    EXPECT_EQ (stub.renderX, 10);
    EXPECT_EQ (stub.renderY, 36);
    EXPECT_EQ (stub.calls().back(), "releaseGl");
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
