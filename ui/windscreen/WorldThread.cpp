#include "windscreen/WorldThread.h"

#include "windscreen/EndingWorlds.h"
#include "windscreen/WorldSteps.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace kestruneamp::tallowby
{
namespace
{
// A run's phase, in the low bits of the state word beside its generation: each start and stop
// begins a generation, so a stopped run can tell it was let go and never touches a newer one's phase.
enum Phase : std::uint64_t
{
    idle,
    opening,
    open,
    unavailable
};
constexpr std::uint64_t phaseBits = 3;

constexpr std::uint64_t generationOf (std::uint64_t state) noexcept
{
    return state >> 2;
}

constexpr std::uint64_t stateOf (std::uint64_t generation, Phase phase) noexcept
{
    return generation << 2 | phase;
}
} // namespace

struct WorldThread::Shared
{
    // Read anywhere; a new generation is stored under `mutex`, so that a run waiting for its turn
    // cannot miss it.
    std::atomic<std::uint64_t> state { stateOf (0, idle) };
    std::atomic<int> threads { 0 }; // those of this world's runs that have not ended
    std::mutex mutex;
    std::condition_variable changed; // a wake, or a new generation
    bool woken = false;              // guarded by mutex: a turn was asked for since the last began

    bool current (std::uint64_t generation) const noexcept { return generationOf (state.load()) == generation; }

    // The run of this generation moves on from opening, unless it was let go meanwhile.
    bool opened (std::uint64_t generation, Phase phase) noexcept
    {
        auto expected = stateOf (generation, opening);
        return state.compare_exchange_strong (expected, stateOf (generation, phase));
    }

    // Waits until a turn is asked for (true) or the run of this generation is let go (false). A
    // wake that came while no run waited is kept for the next turn, whichever run takes it.
    bool nextTurn (std::uint64_t generation)
    {
        std::unique_lock<std::mutex> lock (mutex);
        changed.wait (lock, [&] { return woken || ! current (generation); });
        if (! current (generation))
            return false;
        woken = false;
        return true;
    }

    // Rests for the seconds given, unless the run of this generation is let go meanwhile (false).
    // Wakes that come meanwhile are kept for the turn after the rest.
    bool rest (std::uint64_t generation, double seconds)
    {
        std::unique_lock<std::mutex> lock (mutex);
        return ! changed.wait_for (lock, std::chrono::duration<double> (seconds), [&] { return ! current (generation); });
    }

    void begin (std::uint64_t generation, Phase phase) noexcept
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            state = stateOf (generation, phase);
        }
        changed.notify_all();
    }
};

WorldThread::WorldThread() : shared (std::make_shared<Shared>()) {}

WorldThread::~WorldThread()
{
    stop();
    if (! thread.joinable())
        return;
    if (shared->threads.load() == 0)
        thread.join();
    else
        EndingWorlds::keep (std::move (thread), std::shared_ptr<const std::atomic<int>> (shared, &shared->threads));
}

void WorldThread::start (WorldContext::Share share, Run run, Opener opener)
{
    stop();
    const auto generation = generationOf (shared->state.load()) + 1;
    shared->begin (generation, opening);
    ++shared->threads;
    thread = std::thread ([keep = shared, generation, share, run = std::move (run), opener = std::move (opener),
                           previous = std::move (thread)]() mutable {
        // The scene is the stopped run's until its thread ended.
        if (previous.joinable())
            previous.join();
        runOn (*keep, generation, share, std::move (run), std::move (opener));
        --keep->threads;
    });
}

void WorldThread::stop() noexcept
{
    const auto state = shared->state.load();
    if ((state & phaseBits) == idle)
        return;
    shared->begin (generationOf (state) + 1, idle);
}

void WorldThread::wake() noexcept
{
    {
        const std::lock_guard<std::mutex> guard (shared->mutex);
        shared->woken = true;
    }
    shared->changed.notify_all();
}

bool WorldThread::drawing() const noexcept
{
    const auto phase = shared->state.load() & phaseBits;
    return phase == opening || phase == open;
}

bool WorldThread::running() const noexcept
{
    return shared->threads.load() > 0;
}

namespace
{
// The drawing threads of the run's context on this thread, ranked with it.
thread_local const std::vector<long>* driverThreadsOfTheRun = nullptr;

#if defined(__linux__)
// The kernel's scheduling attributes of sched_setattr(2), which glibc 2.36 does not declare (the
// kernel's own header redefines what <sched.h> declares).
struct SchedulingAttributes
{
    std::uint32_t size, policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime, deadline, period;
};

// One thread in the kernel's fair class at a nice value, with the shortest slice where the kernel
// keeps one a thread may set: a waking thread of the host, its audio's among them, then takes the
// core back from it within 0.1 ms instead of the kernel's usual few. False where the kernel refused.
bool scheduleFairlyWithTheShortestSlice (long thread, int nice) noexcept
{
    SchedulingAttributes attributes {};
    attributes.size = sizeof (attributes);
    attributes.policy = SCHED_OTHER;
    attributes.nice = nice;
    attributes.runtime = 100'000; // ns, the least the kernel takes
    return syscall (SYS_sched_setattr, thread, &attributes, 0u) == 0;
}

// The lowest rank for one thread: the highest nice value and the shortest slice (the nice value
// alone where the kernel takes no slice).
void rankAtTheLowest (long thread) noexcept
{
    if (! scheduleFairlyWithTheShortestSlice (thread, 19))
        setpriority (PRIO_PROCESS, static_cast<id_t> (thread), 19);
}

// The cores a ranked world's threads keep to: the calling thread's, less a quarter of them (one at
// least, where it has more than one). A software GL spreads each frame over a thread a core, and a
// waking thread of the host that finds every core drawing waits on one of them, whatever the rank
// and slice (up to 3 ms of a 5.3 ms period, on a machine otherwise idle); with cores the world
// keeps off, the kernel wakes it on one of those. Empty where the thread has one core, or its
// cores cannot be read.
std::optional<cpu_set_t> coresForTheWorld() noexcept
{
    cpu_set_t cores;
    CPU_ZERO (&cores);
    if (sched_getaffinity (0, sizeof (cores), &cores) != 0)
        return std::nullopt;
    const int count = CPU_COUNT (&cores);
    if (count < 2)
        return std::nullopt;
    int keptOff = std::max (1, count / 4);
    for (int core = CPU_SETSIZE - 1; core >= 0 && keptOff > 0; --core)
        if (CPU_ISSET (core, &cores))
        {
            CPU_CLR (core, &cores);
            --keptOff;
        }
    return cores;
}

// The calling thread keeps its policy and nice value and takes the shortest slice, where it is in
// the fair class (a real-time thread is left as it is).
void giveTheCoreBackSoon() noexcept
{
    SchedulingAttributes now {};
    if (syscall (SYS_sched_getattr, 0, &now, static_cast<unsigned> (sizeof (now)), 0u) == 0 && now.policy == SCHED_OTHER)
        scheduleFairlyWithTheShortestSlice (0, now.nice);
}
#endif
} // namespace

void WorldThread::rankBelowTheHost() noexcept
{
#if defined(__linux__)
    // On Linux a nice value is a thread's own, and so are its slice and its cores.
    const auto cores = coresForTheWorld();
    const auto rank = [&cores] (long thread) {
        rankAtTheLowest (thread);
        if (cores.has_value())
            sched_setaffinity (static_cast<pid_t> (thread), sizeof (*cores), &*cores);
    };
    rank (syscall (SYS_gettid));
    if (driverThreadsOfTheRun != nullptr)
        for (const long id : *driverThreadsOfTheRun)
            rank (id);
#endif
}

void WorldThread::runOn (Shared& shared, std::uint64_t generation, const WorldContext::Share& share, Run run, Opener opener)
{
    // A run's thread begins here.
    juce::Thread::setCurrentThreadName ("World renderer");
#if defined(__linux__)
    // From its start it gives the core back soon to a waking thread of the host, still at the
    // starter's rank (its context's opening and its build keep their share), and the drawing
    // threads its context starts take that from it.
    giveTheCoreBackSoon();
#endif
    // Every step of the run's work, from the context's opening on, asks whether the run goes on.
    struct Asked
    {
        const Shared& shared;
        std::uint64_t generation;
    } asked { shared, generation };
    const WorldSteps steps ([] (const void* a) noexcept {
        const auto& run = *static_cast<const Asked*> (a);
        return run.shared.current (run.generation);
    },
                            &asked);
    if (! worldGoesOn())
        return;

    std::string reason;
    auto context = opener ? opener (share, reason) : WorldContext::open (share, reason);
    if (context == nullptr)
    {
        if (shared.opened (generation, unavailable) && run.unavailable)
            run.unavailable (reason.empty() ? std::string ("the world's context could not be made") : reason);
        return;
    }
    struct DriverThreads
    {
        explicit DriverThreads (const std::vector<long>& threads) noexcept { driverThreadsOfTheRun = &threads; }
        ~DriverThreads() { driverThreadsOfTheRun = nullptr; }
    } const ranked (context->driverThreads());
    if (shared.opened (generation, open))
    {
        while (shared.nextTurn (generation))
            if (const double pause = run.turn(); pause > 0.0 && ! shared.rest (generation, pause))
                break;
        run.closing();
    }
    context.reset();
}
} // namespace kestruneamp::tallowby
