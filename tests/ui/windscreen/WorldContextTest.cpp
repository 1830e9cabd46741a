// The world's own GL context, opened on a thread of its own beside a context of the test's as beside
// an editor's: made or not, it leaves the process's X error handling as it was, and it opens only
// for a run still wanted, on a connection it can lock.
#include "windscreen/WorldContext.h"
#include "windscreen/WorldThread.h"

#include "ScopedVariable.h"

#include <gtest/gtest.h>

// After the test framework: the X headers define words (None) that it uses.
#include "WorldGlx.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

// Xlib's internal header, for a connection's lock functions; it defines min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

using kestrune::testing::EditorContext;
using kestrune::testing::GlxCalls;
using kestruneamp::tallowby::WorldContext;
using kestruneamp::tallowby::WorldThread;

namespace
{
// The process's error handler: counts the errors of the world's connection and of the host's.
std::atomic<Display*> watched { nullptr }, host { nullptr };
std::atomic<int> errorsSeen { 0 }, hostErrorsSeen { 0 };

int countError (Display* display, XErrorEvent*)
{
    if (display == watched.load())
        ++errorsSeen;
    if (display == host.load())
        ++hostErrorsSeen;
    return 0;
}

// A window that no longer exists on the connection: mapping it is an error.
Window missingWindow (Display* display)
{
    const Window gone = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow (display, gone);
    XSync (display, False);
    return gone;
}

bool waitFor (const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds (10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (! condition() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    return condition();
}
} // namespace

// Where the GL makes the context, it is current on the world's thread; where it cannot (a GL
// offering version 2.1 alone, which refuses a core context with an X error, or a call that returned
// success and whose error arrives only afterwards), the world gets a reason instead, and the
// process lives on: a host's default handler would end it at that error. Either way the process's
// handler receives none of the world's errors, still every later error of that connection, and
// every error of the host's own connection meanwhile, also one that comes in the middle of the
// world's calls; and it stays the one installed.
TEST (WorldContext, leavesTheProcesssErrorHandlingAsItWasAndGivesAReasonWhereTheGlCannotMakeIt)
{
    const struct
    {
        const char* gl;
        std::optional<std::string> versionOverride;
        bool lateError, made;
    } cases[] = { { "a GL with core profiles", std::nullopt, false, true },
                  { "a GL of version 2.1 alone", "2.1", false, false },
                  { "an error after making the context current returned", std::nullopt, true, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gl);
        const kestrune::testing::ScopedVariable version ("MESA_GL_VERSION_OVERRIDE", c.versionOverride);
        Display* const display = XOpenDisplay (nullptr);
        Display* const hostDisplay = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        ASSERT_NE (hostDisplay, nullptr);
        watched = display;
        host = hostDisplay;
        errorsSeen = hostErrorsSeen = 0;
        const XErrorHandler previous = XSetErrorHandler (countError);
        GlxCalls::hostDisplay = hostDisplay;
        GlxCalls::hostMissing = missingWindow (hostDisplay);
        GlxCalls::lateMissing = missingWindow (display);
        {
            const EditorContext editor (display);
            ASSERT_TRUE (editor.current);
            const auto* const versionText = reinterpret_cast<const char*> (glGetString (GL_VERSION));
            const std::string version = versionText != nullptr ? versionText : "";
            if (c.versionOverride)
            {
                ASSERT_EQ (version.rfind (*c.versionOverride, 0), 0u) << version << ": the GL driver was loaded before this case (a "
                                                                      << "connection still open keeps it) and read no MESA_GL_VERSION_OVERRIDE";
            }
            const auto share = WorldContext::ofCurrentContext();
            bool made = false, currentThere = false;
            std::string reason;
            GlxCalls::hostErrorDuringTheTurn = true;
            GlxCalls::lateErrorAfterMakeCurrent = c.lateError;
            std::thread ([&] {
                const auto world = WorldContext::open (share, reason);
                made = world != nullptr;
                currentThere = glXGetCurrentContext() != nullptr;
            }).join();
            EXPECT_FALSE (GlxCalls::hostErrorDuringTheTurn.exchange (false)) << "the world's calls never asked about the editor's context";
            GlxCalls::lateErrorAfterMakeCurrent = false;
            EXPECT_EQ (made, c.made) << reason;
            EXPECT_EQ (currentThere, c.made);
            EXPECT_EQ (reason.empty(), c.made) << reason;
        }
        XSync (display, False);
        EXPECT_EQ (errorsSeen, 0) << "errors of the world's calls that reached the process's handler";
        EXPECT_EQ (hostErrorsSeen, 1) << "the host's error during the world's calls, which only the process's handler may take";

        XMapWindow (display, missingWindow (display));
        XSync (display, False);
        EXPECT_EQ (errorsSeen, 1) << "the process's own error after the world's context";
        EXPECT_EQ (XSetErrorHandler (previous), &countError);
        XCloseDisplay (hostDisplay);
        XCloseDisplay (display);
    }
}

// A host that hides the editor right after showing it lets the world's run go and destroys its
// context a few statements later; a world's thread that had not opened its context yet then finds
// the run let go once it holds the display, and never names the editor's context again (sharing
// with a context that is gone reads freed memory in the GL).
TEST (WorldContext, aRunLetGoBeforeItsContextOpenedNeverNamesTheEditorsContextDestroyedMeanwhile)
{
    Display* const display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    auto editor = std::make_unique<EditorContext> (display);
    ASSERT_TRUE (editor->current);
    const auto share = WorldContext::ofCurrentContext();
    std::atomic<bool> opening { false }, proceed { false }, unavailable { false }, turned { false };
    WorldThread::Run run;
    run.turn = [&] {
        turned = true;
        return 0.0;
    };
    run.closing = [] {};
    run.unavailable = [&] (const std::string&) { unavailable = true; };
    {
        WorldThread thread;
        thread.start (share, run, [&] (const WorldContext::Share& s, std::string& reason) {
            opening = true;
            waitFor ([&] { return proceed.load(); }, std::chrono::seconds (30));
            return WorldContext::open (s, reason);
        });
        ASSERT_TRUE (waitFor ([&] { return opening.load(); })) << "the world's thread never began to open its context";

        thread.stop();
        GlxCalls::watched = editor->context;
        GlxCalls::namedWatched = 0;
        editor.reset();
        proceed = true;
        EXPECT_TRUE (waitFor ([&] { return ! thread.running(); })) << "the world's thread still ran 10 s after it was let go";
    }
    GlxCalls::watched = nullptr;
    EXPECT_EQ (GlxCalls::namedWatched, 0) << "calls of the world's that named the editor's context after it was destroyed";
    EXPECT_FALSE (unavailable) << "a run let go reported its context as unavailable";
    EXPECT_FALSE (turned);
    XCloseDisplay (display);
}

// A connection opened before the process called XInitThreads has no locks (libX11 from 1.8 calls
// it when it loads, so the test takes the connection's away for the call): the world then makes no
// context of its own and sends nothing on the connection, with a reason the GPU log can give.
TEST (WorldContext, makesNoContextOnAConnectionWithoutLocks)
{
    Display* const display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    {
        const EditorContext editor (display);
        ASSERT_TRUE (editor.current);
        const auto share = WorldContext::ofCurrentContext();
        const auto sent = XNextRequest (display);
        std::string reason;
        const auto functions = std::exchange (display->lock_fns, nullptr);
        const auto lock = std::exchange (display->lock, nullptr);
        const auto world = WorldContext::open (share, reason);
        display->lock_fns = functions;
        display->lock = lock;
        EXPECT_EQ (world, nullptr);
        EXPECT_NE (reason.find ("XInitThreads"), std::string::npos) << reason;
        EXPECT_EQ (XNextRequest (display), sent) << "requests sent on a connection the world could not lock";
    }
    XCloseDisplay (display);
}
