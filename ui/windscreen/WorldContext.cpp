// The world's own GL context on Linux: GLX on the display connection of the editor's context. Built
// on its own, outside the library's unity units: the X headers define words (None, Bool, Status)
// that the framework's headers use otherwise.
#include "windscreen/WorldContext.h"

#include <GL/glx.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace kestruneamp::tallowby
{
namespace
{
// The X error handler is the process's: contexts are opened and closed one at a time, and an
// error of theirs (a configuration the server refuses) is only noted, where the program's handler
// (a host's may be the library's default) could end the program.
std::mutex xTurnMutex;
std::atomic<bool> xErrorSeen { false };

int noteXError (Display*, XErrorEvent*)
{
    xErrorSeen = true;
    return 0;
}

// One sequence of GLX calls: the display locked against the framework's threads, the errors noted.
class XTurn
{
public:
    explicit XTurn (Display* displayToUse) : display (displayToUse), guard (xTurnMutex)
    {
        XLockDisplay (display);
        XSync (display, False);
        xErrorSeen = false;
        previous = XSetErrorHandler (noteXError);
    }
    ~XTurn()
    {
        XSync (display, False);
        XSetErrorHandler (previous);
        XUnlockDisplay (display);
    }
    XTurn (const XTurn&) = delete;
    XTurn& operator= (const XTurn&) = delete;

    // Whether any call so far failed (waits for the server's answers).
    bool failed()
    {
        XSync (display, False);
        return xErrorSeen;
    }

private:
    Display* display;
    std::lock_guard<std::mutex> guard;
    XErrorHandler previous = nullptr;
};

bool hasExtension (Display* display, int screen, const char* name)
{
    const char* list = glXQueryExtensionsString (display, screen);
    const auto length = std::strlen (name);
    for (const char* at = list; at != nullptr && (at = std::strstr (at, name)) != nullptr; at += length)
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}
} // namespace

struct WorldContext::Native
{
    Display* display = nullptr;
    GLXContext context = nullptr;
    GLXPbuffer surface = 0;

    // Within an X turn.
    void destroy()
    {
        if (surface != 0)
            glXDestroyPbuffer (display, surface);
        if (context != nullptr)
            glXDestroyContext (display, context);
        surface = 0;
        context = nullptr;
    }
};

WorldContext::WorldContext (std::unique_ptr<Native> made) noexcept : native (std::move (made)) {}

WorldContext::Share WorldContext::ofCurrentContext() noexcept
{
    return { glXGetCurrentDisplay(), glXGetCurrentContext() };
}

std::unique_ptr<WorldContext> WorldContext::open (const Share& share, std::string& reason)
{
    if (share.empty())
    {
        reason = "no GL context to share with";
        return nullptr;
    }
    auto native = std::make_unique<Native>();
    native->display = static_cast<Display*> (share.display);
    auto* const display = native->display;
    const auto shareList = static_cast<GLXContext> (share.context);

    XTurn turn (display);
    const int screen = DefaultScreen (display);
    const auto create = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC> (
        glXGetProcAddressARB (reinterpret_cast<const GLubyte*> ("glXCreateContextAttribsARB")));
    if (create == nullptr || ! hasExtension (display, screen, "GLX_ARB_create_context_profile"))
    {
        reason = "the GLX makes no core-profile contexts";
        return nullptr;
    }
    const int configAttributes[] = { GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 8,
                                     GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8, None };
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig (display, screen, configAttributes, &count);
    if (configs == nullptr || count < 1)
    {
        if (configs != nullptr)
            XFree (configs);
        reason = "the GLX has no pbuffer configuration";
        return nullptr;
    }
    const GLXFBConfig config = configs[0];
    const int contextAttributes[] = { GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 2, GLX_CONTEXT_PROFILE_MASK_ARB,
                                      GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None };
    native->context = create (display, config, shareList, glXIsDirect (display, shareList), contextAttributes);
    if (native->context != nullptr && ! turn.failed())
    {
        const int surfaceAttributes[] = { GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None };
        native->surface = glXCreatePbuffer (display, config, surfaceAttributes);
    }
    XFree (configs);
    const bool current = native->surface != 0 && ! turn.failed()
                         && glXMakeContextCurrent (display, native->surface, native->surface, native->context);
    if (current && ! turn.failed())
        return std::unique_ptr<WorldContext> (new WorldContext (std::move (native)));

    reason = native->context == nullptr ? "the GLX made no context sharing with the editor's"
             : native->surface == 0     ? "the GLX made no pbuffer for it"
                                        : "the GLX could not make the world's context current";
    if (current)
        glXMakeContextCurrent (display, None, None, nullptr);
    native->destroy();
    return nullptr;
}

WorldContext::~WorldContext()
{
    const XTurn turn (native->display);
    glXMakeContextCurrent (native->display, None, None, nullptr);
    native->destroy();
}
} // namespace kestruneamp::tallowby
