#include "windscreen/WorldThread.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

namespace kestruneamp::tallowby
{
namespace
{
// The threads of worlds whose WorldThread went while a run still ended. The framework deletes this
// before the window system it made earlier, and so before it closes the display connection the
// worlds' contexts live on; a binary unloaded without that shutdown joins them with its static
// objects.
class EndingWorlds : public juce::DeletedAtShutdown
{
public:
    ~EndingWorlds() override
    {
        joinAll();
        clearSingletonInstance();
    }

    // Keeps a world's last thread; `running` counts that world's threads still running. Those kept
    // before that have ended meanwhile are joined now.
    void keep (std::thread thread, std::shared_ptr<const std::atomic<int>> running)
    {
        std::vector<Ending> ended;
        {
            const std::lock_guard<std::mutex> guard (mutex);
            const auto done = std::stable_partition (threads.begin(), threads.end(), [] (const Ending& e) { return e.running->load() > 0; });
            std::move (done, threads.end(), std::back_inserter (ended));
            threads.erase (done, threads.end());
            threads.push_back ({ std::move (thread), std::move (running) });
        }
        for (auto& e : ended)
            e.thread.join();
    }

    void joinAll()
    {
        std::vector<Ending> ending;
        {
            const std::lock_guard<std::mutex> guard (mutex);
            ending.swap (threads);
        }
        for (auto& e : ending)
            e.thread.join();
    }

    JUCE_DECLARE_SINGLETON (EndingWorlds, false)

private:
    struct Ending
    {
        std::thread thread;
        std::shared_ptr<const std::atomic<int>> running;
    };
    std::mutex mutex;
    std::vector<Ending> threads;
};

JUCE_IMPLEMENT_SINGLETON (EndingWorlds)

struct JoinAtUnload
{
    ~JoinAtUnload()
    {
        if (auto* ending = EndingWorlds::getInstanceWithoutCreating())
            ending->joinAll();
    }
} joinAtUnload;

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
    std::atomic<std::uint64_t> state { stateOf (0, idle) };
    std::atomic<int> threads { 0 }; // those of this world's runs that have not ended
    juce::WaitableEvent signal;

    bool current (std::uint64_t generation) const noexcept { return generationOf (state.load()) == generation; }
    // The run of this generation moves on from opening, unless it was let go meanwhile.
    bool opened (std::uint64_t generation, Phase phase) noexcept
    {
        auto expected = stateOf (generation, opening);
        return state.compare_exchange_strong (expected, stateOf (generation, phase));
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
    else if (auto* ending = EndingWorlds::getInstance())
        ending->keep (std::move (thread), std::shared_ptr<const std::atomic<int>> (shared, &shared->threads));
}

void WorldThread::start (WorldContext::Share share, Run run, Opener opener)
{
    stop();
    const auto generation = generationOf (shared->state.load()) + 1;
    shared->state = stateOf (generation, opening);
    shared->signal.reset();
    ++shared->threads;
    thread = std::thread ([keep = shared, generation, share, run = std::move (run), opener = std::move (opener),
                           previous = std::move (thread)]() mutable {
        // The scene is the stopped run's until its thread ended.
        if (previous.joinable())
            previous.join();
        runOn (*keep, generation, share, run, opener);
        --keep->threads;
    });
}

void WorldThread::stop() noexcept
{
    const auto state = shared->state.load();
    if ((state & phaseBits) == idle)
        return;
    shared->state = stateOf (generationOf (state) + 1, idle);
    shared->signal.signal();
}

void WorldThread::wake() noexcept
{
    shared->signal.signal();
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

void WorldThread::runOn (Shared& shared, std::uint64_t generation, const WorldContext::Share& share, const Run& run, const Opener& opener)
{
    juce::Thread::setCurrentThreadName ("World renderer");
    if (! shared.current (generation))
        return;
    std::string reason;
    auto context = opener ? opener (share, reason) : WorldContext::open (share, reason);
    if (context == nullptr)
    {
        if (shared.opened (generation, unavailable) && run.unavailable)
            run.unavailable (reason.empty() ? std::string ("the world's context could not be made") : reason);
        return;
    }
    if (shared.opened (generation, open))
    {
        while (true)
        {
            if (! shared.current (generation))
                break;
            shared.signal.wait (-1);
            if (! shared.current (generation))
                break;
            run.turn();
        }
        run.closing();
    }
    context.reset();
}
} // namespace kestruneamp::tallowby
