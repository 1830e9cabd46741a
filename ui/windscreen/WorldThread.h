#pragma once

#include "windscreen/WorldContext.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <thread>

namespace kestruneamp::tallowby
{
// The thread a hosted glass's world is built and drawn on, with a GL context of its own that shares
// with the host's (WorldContext): the host's GL thread then only shows the world's frames, and the
// face's frames never wait for the world's build or its frames. After each wake it runs the
// owner's turn with its context current, and the owner's closing once before the context goes.
// When the context cannot be made the thread ends at once (unavailable), and the owner draws the
// world some other way.
//
// Threads: start and stop run one at a time (the host's GL thread, or the message thread while the
// host detaches); wake and the state on any thread; the turn and the closing on this thread.
class WorldThread
{
public:
    WorldThread() = default;
    ~WorldThread();
    WorldThread (const WorldThread&) = delete;
    WorldThread& operator= (const WorldThread&) = delete;

    // Starts the thread (a running one is stopped first).
    void start (WorldContext::Share share, std::function<void()> turn, std::function<void()> closing);
    // Ends the thread after the turn in progress, waiting for it; true when the thread had its
    // context (and so ran the closing), false when there was none.
    bool stop();
    // Asks for a turn; wakes that come during one ask for one more turn after it.
    void wake() noexcept { signal.signal(); }

    // The thread runs, or is still making its context (any thread).
    bool drawing() const noexcept { return state.load() == State::opening || state.load() == State::open; }

private:
    enum class State
    {
        idle,
        opening,
        open,
        unavailable
    };

    void run (WorldContext::Share share);

    std::function<void()> turn, closing; // the thread's, between start and stop
    std::atomic<State> state { State::idle };
    std::atomic<bool> stopping { false };
    bool hadContext = false; // the thread's; read after it ended
    juce::WaitableEvent signal;
    std::thread thread;
};
} // namespace kestruneamp::tallowby
