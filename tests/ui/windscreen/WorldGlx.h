#pragma once

// What the tests of the world's own context and of its thread share: an editor's context of the
// test's, and the GLX calls of this program's own that the world's context code binds to (the
// windscreen library is linked into the program, so its calls reach these first; each hands over to
// the GL's own), with the faults and records a test arms them with. Compiled without the
// framework's headers: the X headers define words that those use. The program's GL entry points
// (FenceCalls.h) go through the same file.
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <atomic>

namespace kestrune::testing
{
// A context of the test's, current on the constructing thread on a pbuffer while it lives: what
// the editor's GL thread holds when the world's context opens.
class EditorContext
{
public:
    explicit EditorContext (Display* displayToUse);
    ~EditorContext();
    EditorContext (const EditorContext&) = delete;
    EditorContext& operator= (const EditorContext&) = delete;

    bool current = false;
    GLXContext context = nullptr;

private:
    Display* display;
    GLXPbuffer surface = 0;
};

// What the program's GLX calls do besides the GL's own work.
struct GlxCalls
{
    // glXIsDirect, which the world asks of the editor's context while it makes its own: counts the
    // calls naming `watched`.
    static inline std::atomic<GLXContext> watched { nullptr };
    static inline std::atomic<int> namedWatched { 0 };
    // glXIsDirect, once armed: provokes an error of the host's in the middle of the world's turn,
    // on the host's own connection (mapping `hostMissing`, a window that does not exist), and waits
    // for the host's handler to have it.
    static inline std::atomic<Display*> hostDisplay { nullptr };
    static inline std::atomic<Window> hostMissing { 0 };
    static inline std::atomic<bool> hostErrorDuringTheTurn { false };
    // glXMakeContextCurrent of a context, once armed: returns the call's success with a request
    // of its own still in the connection's buffer (as a GLX call may leave one) that fails
    // (mapping `lateMissing`), so that its error comes only once the connection is synced.
    static inline std::atomic<Window> lateMissing { 0 };
    static inline std::atomic<bool> lateErrorAfterMakeCurrent { false };
};
} // namespace kestrune::testing
