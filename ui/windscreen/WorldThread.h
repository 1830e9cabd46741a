#pragma once

#include "windscreen/WorldContext.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace kestruneamp::tallowby
{
// The thread a hosted glass's world is built and drawn on, with a GL context of its own that shares
// with the host's (WorldContext): the host's GL thread then only shows the world's frames, and the
// face's frames never wait for the world's build or its frames. A run of the thread opens its
// context, runs the owner's turn after each wake and the owner's closing once before the context
// goes. When the context cannot be made the run says why (unavailable) and ends at once, and the
// owner draws the world some other way.
//
// The world gives way to the host and its audio: a run rests after each turn as long as the turn
// asked, whatever wakes came meanwhile, so that a world that cannot keep its rate never draws turn
// after turn; and its turns rank its thread below the host's threads once they draw (below).
//
// Nobody waits for a run to end: stopping one (a host that closes, hides or re-parents its editor)
// returns at once and lets the run go, which its thread sees at the next step of its work
// (WorldSteps: the context's opening, and each program, pass and draw call of the owner's turn);
// the run then ends after that step, with its closing, on its own thread. So a run's calls reach
// only what the run shares with its owner, never the owner itself once it let the run go. A run
// started while a stopped one still ends opens its context only after that one ended, so the two
// never draw the same scene at once. A thread still running when its WorldThread goes is kept by
// EndingWorlds until it ended.
//
// Threads: start and stop run one at a time (the host's GL thread, or the message thread while the
// host detaches); wake and the state on any thread; a run's calls on its thread.
class WorldThread
{
public:
    struct Run
    {
        // A turn returns the seconds its thread rests before the next turn (0: none).
        std::function<double()> turn;
        std::function<void()> closing;
        std::function<void (const std::string& reason)> unavailable;
    };
    // Makes the world's context, current on the calling thread (WorldContext::open unless a test
    // gives its own); null, with the reason, when it cannot.
    using Opener = std::function<std::unique_ptr<WorldContext> (const WorldContext::Share&, std::string& reason)>;

    WorldThread();
    ~WorldThread();
    WorldThread (const WorldThread&) = delete;
    WorldThread& operator= (const WorldThread&) = delete;

    // Starts a run (a current one is stopped first).
    void start (WorldContext::Share share, Run run, Opener opener = {});
    // Lets the current run go: it ends after the step of its work in progress, on its own thread.
    void stop() noexcept;
    // Asks for a turn; wakes that come during one ask for one more turn after it.
    void wake() noexcept;

    // The current run draws, or is still making its context (any thread).
    bool drawing() const noexcept;
    // A thread of this world's runs, current or stopped, has not ended yet (any thread).
    bool running() const noexcept;

    // Called on a run's thread: from now on it, and the drawing threads of its context apart (a
    // software GL's, WorldContext::driverThreads), take the least share of the cores a thread may
    // take for itself (the highest nice value) and, where the kernel keeps one, the shortest slice
    // (a waking thread of the host, its audio's among them, takes the core back within 0.1 ms),
    // and keep off a quarter of the calling thread's cores (one at least, where it has more than
    // one: a waking thread of the host finds a core no frame of the world holds), set from this
    // thread for those threads alone. A run calls it once its world draws its frames, not before:
    // its build and the closing of a run let go while it built stay at the starter's rank (with
    // the shortest slice, which a run's thread takes when it starts and the drawing threads it
    // starts inherit), since a host that unloads the plug-in waits for them (the idle class, below
    // it, is not taken for the same reason: on a saturated machine its thread can wait seconds for
    // a core, even to close). The drawing threads of a shared
    // context are not the world's and keep their rank: Mesa's llvmpipe starts one set for the
    // display with the editor's context, on the editor's GL thread, and they draw the face's frames
    // too, so that ranked they would keep the editor's GL thread (its opening and closing among its
    // work) waiting on a loaded machine; that is why a software GL's world takes a context apart.
    static void rankBelowTheHost() noexcept;

private:
    struct Shared;
    static void runOn (Shared& shared, std::uint64_t generation, const WorldContext::Share& share, Run run, Opener opener);

    std::shared_ptr<Shared> shared; // with every thread of this world's runs
    std::thread thread;             // the last run's, joined by the next run's thread before it opens
};
} // namespace kestruneamp::tallowby
