/* Preloaded into a host (measure.sh), counts the frames the console's world finishes on its own
 * thread: each ends, on the thread named "World renderer", with one wait for its fence
 * (glClientWaitSync) when its context shares with the editor's, or with one read-back of the
 * frame (glReadPixels) when it is apart, as on a software GL. The count is written, as text, at
 * the start of the file WORLD_FRAME_COUNT names, once a frame. The framework finds its GL
 * functions through glXGetProcAddress, so that is where both are wrapped; the read-back, which it
 * may also call straight, is wrapped as libGL exports it too. */
#define _GNU_SOURCE
#include <GL/glx.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <unistd.h>

typedef int (*ClientWait) (void*, unsigned, uint64_t);
typedef void (*ReadPixels) (int, int, int, int, unsigned, unsigned, void*);
static ClientWait realWait;
static ReadPixels realRead;
static atomic_long frames;
static int out = -2;

static void countOnTheWorldsThread (void)
{
    char name[17] = { 0 };
    prctl (PR_GET_NAME, name);
    if (strcmp (name, "World renderer") != 0)
        return;
    const long n = atomic_fetch_add (&frames, 1) + 1;
    if (out == -2)
    {
        const char* path = getenv ("WORLD_FRAME_COUNT");
        out = path != NULL ? open (path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    }
    if (out >= 0)
    {
        char text[32];
        const int length = snprintf (text, sizeof text, "%ld\n", n);
        if (pwrite (out, text, (size_t) length, 0) < 0)
            return;
    }
}

static int countedWait (void* sync, unsigned flags, uint64_t timeout)
{
    const int result = realWait (sync, flags, timeout);
    countOnTheWorldsThread();
    return result;
}

static void countedRead (int x, int y, int width, int height, unsigned format, unsigned type, void* pixels)
{
    realRead (x, y, width, height, format, type, pixels);
    countOnTheWorldsThread();
}

typedef __GLXextFuncPtr (*GetProc) (const GLubyte*);

static __GLXextFuncPtr wrapped (GetProc real, const GLubyte* name)
{
    __GLXextFuncPtr found = real (name);
    if (found != NULL && strcmp ((const char*) name, "glClientWaitSync") == 0)
    {
        realWait = (ClientWait) found;
        return (__GLXextFuncPtr) countedWait;
    }
    if (found != NULL && strcmp ((const char*) name, "glReadPixels") == 0)
    {
        realRead = (ReadPixels) found;
        return (__GLXextFuncPtr) countedRead;
    }
    return found;
}

/* The host may load the GL only later, privately, with the plug-in: it is then found in libGL. */
static GetProc realLookup (const char* symbol)
{
    void* found = dlsym (RTLD_NEXT, symbol);
    if (found == NULL)
    {
        void* gl = dlopen ("libGL.so.1", RTLD_NOW | RTLD_GLOBAL);
        found = gl != NULL ? dlsym (gl, symbol) : NULL;
    }
    return (GetProc) found;
}

__GLXextFuncPtr glXGetProcAddress (const GLubyte* name)
{
    static GetProc real;
    if (real == NULL)
        real = realLookup ("glXGetProcAddress");
    return wrapped (real, name);
}

__GLXextFuncPtr glXGetProcAddressARB (const GLubyte* name)
{
    static GetProc real;
    if (real == NULL)
        real = realLookup ("glXGetProcAddressARB");
    return wrapped (real, name);
}

/* The GL's first functions the framework may call straight, as libGL exports them. */
void glReadPixels (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)
{
    static ReadPixels real;
    if (real == NULL)
        real = (ReadPixels) (void*) realLookup ("glReadPixels");
    real (x, y, width, height, format, type, pixels);
    countOnTheWorldsThread();
}
