// The runs of a world's thread, each with a context of its own made beside a context of the test's
// as beside an editor's: a run let go ends without another turn, also when the next run starts
// before the stopped one woke, a run let go in the middle of a turn ends after its step in
// progress, and one let go while it rests after a turn ends at once. A run's thread that ranks
// itself below the host does so for itself and the threads it starts alone.
#include "windscreen/WorldSteps.h"
#include "windscreen/WorldThread.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// After the test framework: the X headers define words (None) that it uses.
#include "WorldGlx.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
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

int threadNice()
{
    return getpriority (PRIO_PROCESS, static_cast<id_t> (syscall (SYS_gettid)));
}

// The calling thread's slice in the kernel's fair class, in ns: 0 where the kernel keeps none a
// thread can set (before Linux 6.12).
std::uint64_t threadSlice()
{
    struct
    {
        std::uint32_t size, policy;
        std::uint64_t flags;
        std::int32_t nice;
        std::uint32_t priority;
        std::uint64_t runtime, deadline, period;
    } attributes {};
    if (syscall (SYS_sched_getattr, 0, &attributes, static_cast<unsigned> (sizeof (attributes)), 0u) != 0)
        return 0;
    return attributes.runtime;
}

// How many cores the calling thread may run on.
int threadCores()
{
    cpu_set_t cores;
    CPU_ZERO (&cores);
    return sched_getaffinity (0, sizeof (cores), &cores) == 0 ? CPU_COUNT (&cores) : 0;
}

// What a run did, counted on its thread; a turn may be given steps to take, each asking whether
// the world goes on.
struct Counted
{
    std::atomic<int> turns { 0 }, closings { 0 };
    std::atomic<bool> stepping { false };
    int steps = 0;
    double rest = 0.0; // what each turn asks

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
            return rest;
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
        // One wake, kept until the run waits for it, asks for exactly one turn: wakes that came
        // during it would ask for another, which could begin just before the stop.
        thread.wake();
        ASSERT_TRUE (waitFor ([&] { return stopped.turns > 0; })) << "the first run never turned";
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
// a second. A run resting after a late turn, as long as the turn took, takes no turn for the wakes
// that come meanwhile, and ends as soon, without another turn.
TEST (WorldThread, aRunStoppedInTheMiddleOfATurnOrItsRestEndsAfterItsStepInProgress)
{
    Editor editor;
    ASSERT_TRUE (editor.context.current);
    const struct
    {
        const char* name;
        int steps;
        double rest;
    } cases[] = { { "in a turn", 100, 0.0 }, { "resting after a turn", 0, 3600.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Counted run;
        run.steps = c.steps;
        run.rest = c.rest;
        WorldThread thread;
        thread.start (WorldContext::ofCurrentContext(), run.run());
        thread.wake();
        ASSERT_TRUE (waitFor ([&] { return c.rest > 0.0 ? run.turns > 0 : run.stepping.load(); })) << "the run's turn never began";
        thread.wake();
        // Resting, the run takes no turn for the wake (a second turn would come at once).
        if (c.rest > 0.0)
        {
            EXPECT_FALSE (waitFor ([&] { return run.turns > 1; }, 300ms)) << "a wake during the rest brought a turn";
        }
        thread.stop();
        const auto stop = std::chrono::steady_clock::now();
        ASSERT_TRUE (waitFor ([&] { return ! thread.running(); })) << "the run still ran 10 s after it was let go";
        const auto ended = std::chrono::steady_clock::now() - stop;
        EXPECT_LT (ended, 500ms) << std::chrono::duration_cast<std::chrono::milliseconds> (ended).count() << " ms after it was let go";
        EXPECT_EQ (run.turns, 1);
        EXPECT_EQ (run.closings, 1);
    }
}

// From its start a run's thread gives the core back soon to a waking thread of the host, at its
// starter's rank: its opening and its build keep their share, so that a host that unloads the
// plug-in waits no longer for a step of them.
TEST (WorldThread, aRunsThreadGivesTheCoreBackSoonFromItsStartAtItsStartersRank)
{
    Editor editor;
    ASSERT_TRUE (editor.context.current);
    const int starterNice = threadNice();
    const auto starterSlice = threadSlice();
    std::atomic<int> nice { -100 };
    std::atomic<std::uint64_t> slice { 0 };
    WorldThread::Run run;
    run.turn = [&] {
        slice = threadSlice();
        nice = threadNice();
        return 0.0;
    };
    run.closing = [] {};
    WorldThread thread;
    thread.start (WorldContext::ofCurrentContext(), run);
    thread.wake();
    ASSERT_TRUE (waitFor ([&] { return nice != -100; })) << "the run never turned";
    thread.stop();
    ASSERT_TRUE (waitFor ([&] { return ! thread.running(); })) << "the run still ran 10 s after it was let go";
    EXPECT_EQ (nice, starterNice) << "the run's thread left its starter's rank before it drew";
    if (starterSlice > 0)
    {
        EXPECT_LE (slice, 100'000u) << "the run's thread kept a slice of " << slice << " ns";
    }
}

TEST (WorldThread, rankingBelowTheHostChangesTheCallingThreadAndWhatItStartsOnly)
{
    const int before = threadNice();
    const auto sliceBefore = threadSlice();
    const int coresBefore = threadCores();
    int ranked = 0, started = 0, rankedCores = 0, startedCores = 0;
    std::uint64_t rankedSlice = 0;
    std::thread world ([&] {
        WorldThread::rankBelowTheHost();
        ranked = threadNice();
        rankedSlice = threadSlice();
        rankedCores = threadCores();
        std::thread ([&] {
            started = threadNice();
            startedCores = threadCores();
        }).join();
    });
    world.join();
    EXPECT_EQ (ranked, 19);
    EXPECT_EQ (started, 19) << "a thread the world's starts (a renderer's) did not inherit its rank";
    // Where the kernel keeps a slice of a thread's own, the world's gives its core back to a
    // waking thread of the host within 0.1 ms, not the kernel's usual few.
    if (sliceBefore > 0)
    {
        EXPECT_LE (rankedSlice, 100'000u) << "the world's thread kept a slice of " << rankedSlice << " ns";
    }
    // A quarter of the cores (one at least) is left to the host's threads.
    const int keptOff = coresBefore > 1 ? std::max (1, coresBefore / 4) : 0;
    EXPECT_EQ (rankedCores, coresBefore - keptOff) << "of " << coresBefore << " cores";
    EXPECT_EQ (startedCores, rankedCores) << "a thread the world's starts did not keep to its cores";
    EXPECT_EQ (threadNice(), before) << "the process's other threads were ranked too";
    EXPECT_EQ (threadSlice(), sliceBefore);
    EXPECT_EQ (threadCores(), coresBefore);
    int sibling = 0;
    std::thread ([&] { sibling = threadNice(); }).join();
    EXPECT_EQ (sibling, before);
}
