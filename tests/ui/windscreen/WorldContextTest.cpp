// The world's own GL context, opened on a thread of its own beside a context of the test's as beside
// an editor's: made or not, it leaves the process's X error handling as it was.
#include "windscreen/WorldContext.h"

#include "ScopedVariable.h"

#include <gtest/gtest.h>

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

using kestruneamp::tallowby::WorldContext;

namespace
{
// The process's error handler: counts the errors of one display connection.
std::atomic<Display*> watched { nullptr };
std::atomic<int> errorsSeen { 0 };

int countError (Display* display, XErrorEvent*)
{
    if (display == watched.load())
        ++errorsSeen;
    return 0;
}

// A context of the test's, current on this thread on a pbuffer while it lives: what the editor's GL
// thread holds when the world's context opens.
class EditorContext
{
public:
    explicit EditorContext (Display* displayToUse) : display (displayToUse)
    {
        const int attributes[] = { GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, None };
        int count = 0;
        if (GLXFBConfig* configs = glXChooseFBConfig (display, DefaultScreen (display), attributes, &count))
        {
            const int size[] = { GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None };
            if (count > 0)
            {
                surface = glXCreatePbuffer (display, configs[0], size);
                context = glXCreateNewContext (display, configs[0], GLX_RGBA_TYPE, nullptr, True);
            }
            XFree (configs);
        }
        current = surface != 0 && context != nullptr && glXMakeContextCurrent (display, surface, surface, context);
    }
    ~EditorContext()
    {
        glXMakeContextCurrent (display, None, None, nullptr);
        if (context != nullptr)
            glXDestroyContext (display, context);
        if (surface != 0)
            glXDestroyPbuffer (display, surface);
    }
    EditorContext (const EditorContext&) = delete;
    EditorContext& operator= (const EditorContext&) = delete;

    bool current = false;

private:
    Display* display;
    GLXPbuffer surface = 0;
    GLXContext context = nullptr;
};
} // namespace

// Where the GL makes the context, it is current on the world's thread; where it cannot (here a GL
// offering version 2.1 alone, which refuses a core context with an X error), the world gets a reason
// instead, and the process lives on: a host's default handler would end it at that error. Either
// way the process's handler receives none of the world's errors, still every later error of that
// connection, and stays the one installed.
TEST (WorldContext, leavesTheProcesssErrorHandlingAsItWasAndGivesAReasonWhereTheGlCannotMakeIt)
{
    const struct
    {
        const char* gl;
        std::optional<std::string> versionOverride;
        bool made;
    } cases[] = { { "a GL with core profiles", std::nullopt, true }, { "a GL of version 2.1 alone", "2.1", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gl);
        const kestrune::testing::ScopedVariable version ("MESA_GL_VERSION_OVERRIDE", c.versionOverride);
        Display* const display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        watched = display;
        errorsSeen = 0;
        const XErrorHandler previous = XSetErrorHandler (countError);
        {
            const EditorContext editor (display);
            ASSERT_TRUE (editor.current);
            const auto share = WorldContext::ofCurrentContext();
            bool made = false, currentThere = false;
            std::string reason;
            std::thread ([&] {
                const auto world = WorldContext::open (share, reason);
                made = world != nullptr;
                currentThere = glXGetCurrentContext() != nullptr;
            }).join();
            EXPECT_EQ (made, c.made) << reason;
            EXPECT_EQ (currentThere, c.made);
            EXPECT_EQ (reason.empty(), c.made) << reason;
        }
        XSync (display, False);
        EXPECT_EQ (errorsSeen, 0) << "errors of the world's calls that reached the process's handler";

        const Window gone = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
        XDestroyWindow (display, gone);
        XMapWindow (display, gone);
        XSync (display, False);
        EXPECT_EQ (errorsSeen, 1) << "the process's own error after the world's context";
        EXPECT_EQ (XSetErrorHandler (previous), &countError);
        XCloseDisplay (display);
    }
}
