// The world's own GL context on Linux: GLX on the display connection of the editor's context, or on
// one of its own to the same X server. Built
// on its own, outside the library's unity units: the X headers define words (None, Bool, Status)
// that the framework's headers use otherwise.
#include "windscreen/WorldContext.h"

#include "windscreen/WorldSteps.h"

#include <cstring>
#include <set>

#include <dirent.h>
#include <fstream>

// Xlib's internal header: the per-connection hook below is how Xlib's own extensions catch the
// errors of their requests.
#include <X11/Xlibint.h>
#include <GL/glx.h>

namespace kestruneamp::tallowby
{
namespace
{
// One sequence of the world's GLX calls on the display connection of the editor's context. The
// display is locked against the framework's other threads (whose GL calls lock it too, as another
// world's turn on it does) and synced first, so every error that arrives until the turn ends
// answers a request of the world's: a hook on that connection notes it (Xlib hands a connection's
// errors to such hooks before any error handler). The process's error handler, a host's whose
// default ends the program, never sees them and is never replaced; the errors of every other
// connection, and of the requests before the turn, reach it as they would without a world.
class XTurn
{
public:
    explicit XTurn (Display* displayToUse) : display (displayToUse)
    {
        XLockDisplay (display);
        XSync (display, False);
        LockDisplay (display);
        hook.next = display->async_handlers;
        hook.handler = noteError;
        hook.data = reinterpret_cast<XPointer> (&errors);
        display->async_handlers = &hook;
        UnlockDisplay (display);
    }
    ~XTurn()
    {
        XSync (display, False);
        LockDisplay (display);
        DeqAsyncHandler (display, &hook);
        UnlockDisplay (display);
        XUnlockDisplay (display);
    }
    XTurn (const XTurn&) = delete;
    XTurn& operator= (const XTurn&) = delete;

    // Whether any call so far failed (waits for the server's answers).
    bool failed()
    {
        XSync (display, False);
        return errors > 0;
    }

private:
    // Called by Xlib with the display locked, for each error and for each reply nobody waits for.
    static Bool noteError (Display*, xReply* reply, char*, int, XPointer data)
    {
        if (reply->generic.type != X_Error)
            return False;
        ++*reinterpret_cast<int*> (data);
        return True;
    }

    Display* display;
    _XAsyncHandler hook {};
    int errors = 0;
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
// The process's threads, by id.
std::set<long> threadsOfTheProcess()
{
    std::set<long> ids;
    if (DIR* tasks = opendir ("/proc/self/task"))
    {
        while (const dirent* entry = readdir (tasks))
            if (const long id = std::atol (entry->d_name); id > 0)
                ids.insert (id);
        closedir (tasks);
    }
    return ids;
}

// The name a thread carries ("" once it ended).
std::string nameOfThread (long id)
{
    std::ifstream file ("/proc/self/task/" + std::to_string (id) + "/comm");
    std::string name;
    std::getline (file, name);
    return name;
}
} // namespace

struct WorldContext::Native
{
    Display* display = nullptr;
    bool ownDisplay = false; // opened for the context apart; closed after it
    GLXContext context = nullptr;
    GLXPbuffer surface = 0;
    std::vector<long> driverThreads;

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
    auto* const editorsDisplay = static_cast<Display*> (share.display);
    native->display = editorsDisplay;
    // A connection opened before the process called XInitThreads has no locks: the turn below
    // would then keep out neither the framework's threads nor the host's, and its hook would race
    // theirs in the connection's list.
    if (editorsDisplay->lock_fns == nullptr)
    {
        reason = "the display connection has no locks (the process did not call XInitThreads before it opened)";
        return nullptr;
    }
    std::set<long> threadsBefore;
    if (share.apart)
    {
        threadsBefore = threadsOfTheProcess();
        // The same server as the editor's connection's; only this thread uses the connection.
        native->display = XOpenDisplay (DisplayString (editorsDisplay));
        if (native->display == nullptr)
        {
            reason = "the world could not open a display connection of its own";
            return nullptr;
        }
        native->ownDisplay = true;
    }
    auto* const display = native->display;
    // A context apart shares with nothing, and so names no context of the editor's.
    const auto shareList = share.apart ? nullptr : static_cast<GLXContext> (share.context);
    if (! openOn (*native, shareList, reason))
    {
        if (native->ownDisplay)
            XCloseDisplay (display);
        return nullptr;
    }
    if (share.apart)
    {
        // The driver names its threads as they begin: those that began meanwhile and carry the
        // name of a software GL's drawing threads are this screen's.
        for (const long id : threadsOfTheProcess())
            if (threadsBefore.count (id) == 0 && nameOfThread (id).rfind ("llvmpipe", 0) == 0)
                native->driverThreads.push_back (id);
    }
    return std::unique_ptr<WorldContext> (new WorldContext (std::move (native)));
}

bool WorldContext::openOn (Native& native, void* shareWith, std::string& reason)
{
    auto* const display = native.display;
    const auto shareList = static_cast<GLXContext> (shareWith);
    XTurn turn (display);
    // Decided inside the display lock: the editor's context is destroyed only under it, after the
    // host let the run go, so a run still wanted here shares with a context that lives until the
    // turn ends (a context apart names none).
    if (! worldGoesOn())
    {
        reason = "the world was let go before its context opened";
        return false;
    }
    const int screen = DefaultScreen (display);
    const auto create = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC> (
        glXGetProcAddressARB (reinterpret_cast<const GLubyte*> ("glXCreateContextAttribsARB")));
    if (create == nullptr || ! hasExtension (display, screen, "GLX_ARB_create_context_profile"))
    {
        reason = "the GLX makes no core-profile contexts";
        return false;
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
        return false;
    }
    const GLXFBConfig config = configs[0];
    const int contextAttributes[] = { GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 2, GLX_CONTEXT_PROFILE_MASK_ARB,
                                      GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None };
    native.context = create (display, config, shareList, shareList == nullptr || glXIsDirect (display, shareList), contextAttributes);
    if (native.context != nullptr && ! turn.failed())
    {
        const int surfaceAttributes[] = { GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None };
        native.surface = glXCreatePbuffer (display, config, surfaceAttributes);
    }
    XFree (configs);
    const bool current = native.surface != 0 && ! turn.failed()
                         && glXMakeContextCurrent (display, native.surface, native.surface, native.context);
    if (current && ! turn.failed())
        return true;

    reason = native.context == nullptr ? (shareList != nullptr ? "the GLX made no context sharing with the editor's"
                                                               : "the GLX made no context of the world's own")
             : native.surface == 0     ? "the GLX made no pbuffer for it"
                                       : "the GLX could not make the world's context current";
    if (current)
        glXMakeContextCurrent (display, None, None, nullptr);
    native.destroy();
    return false;
}

WorldContext::~WorldContext()
{
    {
        const XTurn turn (native->display);
        glXMakeContextCurrent (native->display, None, None, nullptr);
        native->destroy();
    }
    if (native->ownDisplay)
        XCloseDisplay (native->display);
}

const std::vector<long>& WorldContext::driverThreads() const noexcept
{
    return native->driverThreads;
}
} // namespace kestruneamp::tallowby
