#include "WorldGlx.h"

#include "FenceCalls.h"

#include <cstring>
#include <dlfcn.h>
#include <pthread.h>

namespace kestrune::testing
{
EditorContext::EditorContext (Display* displayToUse) : display (displayToUse)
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

EditorContext::~EditorContext()
{
    glXMakeContextCurrent (display, None, None, nullptr);
    if (context != nullptr)
        glXDestroyContext (display, context);
    if (surface != 0)
        glXDestroyPbuffer (display, surface);
}

std::vector<FenceCalls::Call> FenceCalls::calls()
{
    const std::lock_guard<std::mutex> guard (mutex);
    return noted;
}

void FenceCalls::clear()
{
    const std::lock_guard<std::mutex> guard (mutex);
    noted.clear();
}

void FenceCalls::note (const Call& call)
{
    const std::lock_guard<std::mutex> guard (mutex);
    noted.push_back (call);
}

namespace
{
template <typename Function>
Function theGls (const char* name)
{
    return reinterpret_cast<Function> (::dlsym (RTLD_NEXT, name));
}

bool onTheWorldsThread()
{
    char name[16] = {};
    return pthread_getname_np (pthread_self(), name, sizeof (name)) == 0 && std::strcmp (name, "World renderer") == 0;
}

using ProcAddress = void (*(*) (const GLubyte*) )();
using FenceSync = GLsync (*) (GLenum, GLbitfield);
using WaitSync = void (*) (GLsync, GLbitfield, GLuint64);
std::atomic<FenceSync> realFenceSync { nullptr };
std::atomic<WaitSync> realWaitSync { nullptr };

GLsync fenceSync (GLenum condition, GLbitfield flags)
{
    const auto fence = realFenceSync.load() (condition, flags);
    if (FenceCalls::recording)
        FenceCalls::note ({ onTheWorldsThread(), true, fence });
    return fence;
}

void waitSync (GLsync fence, GLbitfield flags, GLuint64 timeout)
{
    if (FenceCalls::recording)
        FenceCalls::note ({ onTheWorldsThread(), false, fence });
    realWaitSync.load() (fence, flags, timeout);
}

void (*ownEntryPoint (const GLubyte* name, void (*real)()))()
{
    const auto* text = reinterpret_cast<const char*> (name);
    if (real != nullptr && std::strcmp (text, "glFenceSync") == 0)
    {
        realFenceSync = reinterpret_cast<FenceSync> (real);
        return reinterpret_cast<void (*)()> (&fenceSync);
    }
    if (real != nullptr && std::strcmp (text, "glWaitSync") == 0)
    {
        realWaitSync = reinterpret_cast<WaitSync> (real);
        return reinterpret_cast<void (*)()> (&waitSync);
    }
    return real;
}
} // namespace
} // namespace kestrune::testing

extern "C" void (*glXGetProcAddress (const GLubyte* name))()
{
    static const auto real = kestrune::testing::theGls<kestrune::testing::ProcAddress> ("glXGetProcAddress");
    return kestrune::testing::ownEntryPoint (name, real (name));
}

extern "C" void (*glXGetProcAddressARB (const GLubyte* name))()
{
    static const auto real = kestrune::testing::theGls<kestrune::testing::ProcAddress> ("glXGetProcAddressARB");
    return kestrune::testing::ownEntryPoint (name, real (name));
}

using kestrune::testing::GlxCalls;

extern "C" Bool glXIsDirect (Display* display, GLXContext context)
{
    static const auto real = kestrune::testing::theGls<Bool (*) (Display*, GLXContext)> ("glXIsDirect");
    if (context != nullptr && context == GlxCalls::watched.load())
        ++GlxCalls::namedWatched;
    if (GlxCalls::hostErrorDuringTheTurn.exchange (false))
    {
        XMapWindow (GlxCalls::hostDisplay, GlxCalls::hostMissing);
        XSync (GlxCalls::hostDisplay, False);
    }
    return real (display, context);
}

extern "C" Bool glXMakeContextCurrent (Display* display, GLXDrawable draw, GLXDrawable read, GLXContext context)
{
    static const auto real = kestrune::testing::theGls<Bool (*) (Display*, GLXDrawable, GLXDrawable, GLXContext)> ("glXMakeContextCurrent");
    const Bool made = real (display, draw, read, context);
    if (made && context != nullptr && GlxCalls::lateErrorAfterMakeCurrent.exchange (false))
    {
        XMapWindow (display, GlxCalls::lateMissing);
    }
    return made;
}
