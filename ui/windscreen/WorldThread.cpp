#include "windscreen/WorldThread.h"

namespace kestruneamp::tallowby
{
WorldThread::~WorldThread()
{
    stop();
}

void WorldThread::start (WorldContext::Share share, std::function<void()> turnToRun, std::function<void()> closingToRun)
{
    stop();
    turn = std::move (turnToRun);
    closing = std::move (closingToRun);
    stopping = false;
    hadContext = false;
    signal.reset();
    state = State::opening;
    thread = std::thread ([this, share] { run (share); });
}

bool WorldThread::stop()
{
    if (! thread.joinable())
        return false;
    stopping = true;
    signal.signal();
    thread.join();
    turn = nullptr;
    closing = nullptr;
    state = State::idle;
    return hadContext;
}

void WorldThread::run (WorldContext::Share share)
{
    juce::Thread::setCurrentThreadName ("World renderer");
    std::string reason; // where the GL cannot make the context the owner draws the world otherwise
    auto context = WorldContext::open (share, reason);
    if (context == nullptr)
    {
        state = State::unavailable;
        return;
    }
    hadContext = true;
    state = State::open;
    while (true)
    {
        signal.wait (-1);
        if (stopping)
            break;
        turn();
    }
    closing();
    context.reset();
}
} // namespace kestruneamp::tallowby
