// The runs of a world's thread, each with a context of its own made beside a context of the test's
// as beside an editor's: a run let go ends without another turn, also when the next run starts
// before the stopped one woke, and a run let go in the middle of a turn ends after its step in
// progress.
#include "windscreen/WorldSteps.h"
#include "windscreen/WorldThread.h"

#include <gtest/gtest.h>

// After the test framework: the X headers define words (None) that it uses.
#include "WorldGlx.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using kestrune::testing::EditorContext;
using kestruneamp::tallowby::WorldContext;
using kestruneamp::tallowby::WorldThread;
using namespace std::chrono_literals;

namespace
{
bool waitFor (const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (! condition() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (1ms);
    return condition();
}

// What a run did, counted on its thread; a turn may be given steps to take, each asking whether
// the world goes on.
struct Counted
{
    std::atomic<int> turns { 0 }, closings { 0 };
    std::atomic<bool> stepping { false };
    int steps = 0;

    WorldThread::Run run()
    {
        WorldThread::Run r;
        r.turn = [this] {
            for (int step = 0; step < steps; ++step)
            {
                if (! kestruneamp::tallowby::worldGoesOn())
                    break;
                stepping = true;
                std::this_thread::sleep_for (100ms);
            }
            ++turns;
        };
        r.closing = [this] { ++closings; };
        return r;
    }
};

// The editor's context on a connection of its own, current on the test's thread.
struct Editor
{
    struct Connection
    {
        Display* const display = XOpenDisplay (nullptr);
        ~Connection() { XCloseDisplay (display); }
    } connection;
    EditorContext context { connection.display };
};
} // namespace

// A host that hides its editor and shows it again at once stops a run and starts the next before
// the stopped one has woken from its wait: the stopped run still ends, without another turn, and the
// new run takes the next turn asked for (a lost wake left both waiting: the old one with its
// context and the scene's GL objects, the new one for the old one to end).
TEST (WorldThread, aRunStoppedAndFollowedByAnotherAtOnceEndsAndTheNextOneTurns)
{
    Editor editor;
    ASSERT_TRUE (editor.context.current);
    const auto share = WorldContext::ofCurrentContext();
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE (round);
        Counted stopped, next;
        WorldThread thread;
        thread.start (share, stopped.run());
        ASSERT_TRUE (waitFor ([&] {
            thread.wake();
            return stopped.turns > 0;
        })) << "the first run never turned";
        const int turnsBefore = stopped.turns;

        thread.stop();
        thread.start (share, next.run());
        ASSERT_TRUE (waitFor ([&] { return stopped.closings > 0; })) << "the stopped run still waited 10 s later: its wake was lost";
        EXPECT_EQ (stopped.turns, turnsBefore) << "turns of a run after it was let go";
        thread.wake();
        ASSERT_TRUE (waitFor ([&] { return next.turns > 0; })) << "the next run never turned";
        thread.stop();
        ASSERT_TRUE (waitFor ([&] { return ! thread.running(); })) << "the last run still ran 10 s after it was let go";
        EXPECT_EQ (next.closings, 1);
    }
}

// Stopped in the middle of a turn of a hundred steps of a tenth of a second, a run takes no step
// more: the turn ends after its step in progress, the run closes and its thread ends, within half
// a second.
TEST (WorldThread, aRunStoppedInTheMiddleOfATurnEndsAfterItsStepInProgress)
{
    Editor editor;
    ASSERT_TRUE (editor.context.current);
    Counted run;
    run.steps = 100;
    WorldThread thread;
    thread.start (WorldContext::ofCurrentContext(), run.run());
    thread.wake();
    ASSERT_TRUE (waitFor ([&] { return run.stepping.load(); })) << "the run's turn never began";
    thread.stop();
    const auto stop = std::chrono::steady_clock::now();
    ASSERT_TRUE (waitFor ([&] { return ! thread.running(); })) << "the run still ran 10 s after it was let go";
    const auto ended = std::chrono::steady_clock::now() - stop;
    EXPECT_LT (ended, 500ms) << std::chrono::duration_cast<std::chrono::milliseconds> (ended).count() << " ms after it was let go";
    EXPECT_EQ (run.turns, 1);
    EXPECT_EQ (run.closings, 1);
}
