#include "WorldContexts.h"

#include <GL/glx.h>

#include <dlfcn.h>
#include <mutex>
#include <set>

namespace
{
std::mutex worldsMutex;
std::set<Display*> worldDisplays;
} // namespace

std::size_t kestrune::testing::worldsOpened()
{
    const std::scoped_lock lock (worldsMutex);
    return worldDisplays.size();
}

extern "C" Bool glXMakeContextCurrent (Display* display, GLXDrawable draw, GLXDrawable read, GLXContext context)
{
    using MakeCurrent = Bool (*) (Display*, GLXDrawable, GLXDrawable, GLXContext);
    static const auto real = reinterpret_cast<MakeCurrent> (::dlsym (::dlopen ("libGL.so.1", RTLD_NOW), "glXMakeContextCurrent"));
    const Bool made = real (display, draw, read, context);
    if (made && context != nullptr)
    {
        const std::scoped_lock lock (worldsMutex);
        worldDisplays.insert (display);
    }
    return made;
}
