#include "windscreen/EndingWorlds.h"

#include "windscreen/JoinAtUnload.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

namespace kestruneamp::tallowby
{
namespace
{
struct Ending
{
    std::thread thread;
    std::shared_ptr<const std::atomic<int>> running;
};

// The registry exists while threads were kept since the framework last shut down; the framework's
// shutdown deletes it with the objects made after its window system. The mutex and the pointer are
// made at load and have nothing to destroy at unload, so the join at unload finds them whole.
class Registry : public juce::DeletedAtShutdown
{
public:
    ~Registry() override;
    std::vector<Ending> threads;
};

std::mutex registryMutex;
Registry* registry = nullptr; // guarded by registryMutex

void join (std::vector<Ending>& threads) noexcept
{
    for (auto& e : threads)
        if (e.thread.joinable())
            e.thread.join();
}

Registry::~Registry()
{
    std::vector<Ending> ending;
    {
        const std::lock_guard<std::mutex> guard (registryMutex);
        ending.swap (threads);
        if (registry == this)
            registry = nullptr;
    }
    join (ending);
}
} // namespace

void EndingWorlds::keep (std::thread thread, std::shared_ptr<const std::atomic<int>> running)
{
    joinAtUnload (&EndingWorlds::joinAll);
    std::vector<Ending> ended;
    {
        const std::lock_guard<std::mutex> guard (registryMutex);
        if (registry == nullptr)
            registry = new Registry();
        auto& threads = registry->threads;
        const auto done = std::stable_partition (threads.begin(), threads.end(), [] (const Ending& e) { return e.running->load() > 0; });
        std::move (done, threads.end(), std::back_inserter (ended));
        threads.erase (done, threads.end());
        threads.push_back ({ std::move (thread), std::move (running) });
    }
    join (ended);
}

void EndingWorlds::joinAll() noexcept
{
    Registry* ending = nullptr;
    {
        const std::lock_guard<std::mutex> guard (registryMutex);
        std::swap (ending, registry);
    }
    delete ending;
}
} // namespace kestruneamp::tallowby
