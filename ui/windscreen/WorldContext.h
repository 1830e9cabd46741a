#pragma once

#include <memory>
#include <string>

namespace kestruneamp::tallowby
{
// A GL context of the world's own behind a hosted glass, which shares its objects (the textures of
// the world's frames among them) with the editor's context: the world is built and drawn with it
// on a thread of its own, and the editor's frames only show what it drew. On Linux it is a GLX
// context on the framework's display connection with the editor's context as its share list,
// current on a 1 x 1 pbuffer of its own (the world draws only into frame buffers). This is the one
// place that speaks to the platform's GL; it reads no state of the framework's.
class WorldContext
{
public:
    // What a world's context shares with: the context current on the calling thread and its
    // display (the editor's, on its GL thread). Empty when no context is current there.
    struct Share
    {
        void* display = nullptr;
        void* context = nullptr;
        bool empty() const noexcept { return display == nullptr || context == nullptr; }
    };
    static Share ofCurrentContext() noexcept;

    // A core 3.2 context sharing with `share`, current on the calling thread; null, with the
    // reason, when the GL cannot make one, when the display connection has no locks (opened
    // before the process called XInitThreads: the world's calls could not keep the framework's and
    // the host's threads out), or when the world's run on this thread was let go (WorldSteps),
    // which it decides holding the display, so that it never names an editor's context the host
    // destroyed meanwhile. Its X errors (and the destructor's) never reach the process's error
    // handler, which it leaves as it is: that handler is a host's.
    static std::unique_ptr<WorldContext> open (const Share& share, std::string& reason);

    // Releases the context from the thread that opened it (call it there) and destroys it.
    ~WorldContext();

    WorldContext (const WorldContext&) = delete;
    WorldContext& operator= (const WorldContext&) = delete;

private:
    struct Native;
    explicit WorldContext (std::unique_ptr<Native> made) noexcept;
    std::unique_ptr<Native> native;
};
} // namespace kestruneamp::tallowby
