#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kestruneamp::tallowby
{
// A GL context of the world's own behind a hosted glass: the world is built and drawn with it on a
// thread of its own, and the editor's frames only show what it drew. On Linux it is a GLX context
// current on a 1 x 1 pbuffer of its own (the world draws only into frame buffers), either on the
// framework's display connection with the editor's context as its share list (its objects, the
// textures of the world's frames among them, are the editor's too), or apart: on a display
// connection of its own to the same X server, sharing nothing, so that a software GL gives it a
// screen of its own and with it drawing threads of its own (Mesa's llvmpipe starts one set of
// threads for each screen, which every context on it draws with). This is the one place that
// speaks to the platform's GL; it reads no state of the framework's.
class WorldContext
{
public:
    // What a world's context shares with: the context current on the calling thread and its
    // display (the editor's, on its GL thread). Empty when no context is current there.
    struct Share
    {
        void* display = nullptr;
        void* context = nullptr;
        bool apart = false; // a context apart, on a connection of its own, which names neither
        bool empty() const noexcept { return display == nullptr || context == nullptr; }
    };
    static Share ofCurrentContext() noexcept;

    // A core 3.2 context sharing with `share` (or apart, on a connection of its own to the same
    // server, when `share.apart` asks), current on the calling thread; null, with the
    // reason, when the GL cannot make one, when the display connection has no locks (opened
    // before the process called XInitThreads: the world's calls could not keep the framework's and
    // the host's threads out), or when the world's run on this thread was let go (WorldSteps),
    // which it decides holding the display, so that it never names an editor's context the host
    // destroyed meanwhile. Its X errors (and the destructor's) never reach the process's error
    // handler, which it leaves as it is: that handler is a host's.
    static std::unique_ptr<WorldContext> open (const Share& share, std::string& reason);

    // Releases the context from the thread that opened it (call it there) and destroys it.
    ~WorldContext();

    // The threads the GL started for a context apart, on its screen of its own (a software GL's
    // drawing threads): the process's threads that began while it opened and carry the driver's
    // name for them. Empty for a shared context, and for a GL that starts none.
    const std::vector<long>& driverThreads() const noexcept;

    WorldContext (const WorldContext&) = delete;
    WorldContext& operator= (const WorldContext&) = delete;

private:
    struct Native;
    explicit WorldContext (std::unique_ptr<Native> made) noexcept;
    // Makes the context on the native's display, sharing with the context given (or none).
    static bool openOn (Native& native, void* shareWith, std::string& reason);
    std::unique_ptr<Native> native;
};
} // namespace kestruneamp::tallowby
