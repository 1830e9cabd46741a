#include "QuietMessageThread.h"

#include <juce_events/juce_events.h>
// The framework's list of its event loop's descriptors (the loop this waits on).
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace kestruneamp
{
namespace
{
// The name the framework gives its plug-in message thread.
const juce::String messageThreadName ("JUCE Plugin Message Thread");

// Longest sleep without work; a wake-up with nothing to do costs a few microseconds.
constexpr int longestWaitMs = 1000;

// An eventfd counter: readable while it is above 0.
class Counter
{
public:
    Counter() : fd (::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~Counter()
    {
        if (fd >= 0)
            ::close (fd);
    }
    Counter (const Counter&) = delete;
    Counter& operator= (const Counter&) = delete;

    void raise() const noexcept
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (fd, &one, sizeof (one));
    }
    void empty() const noexcept
    {
        std::uint64_t value = 0;
        [[maybe_unused]] const auto read = ::read (fd, &value, sizeof (value));
    }

    const int fd;
};

// What the callback needs, shared with it: the framework may still call a callback it copied
// after the descriptor was unregistered.
struct Waiter final : juce::Thread::Listener
{
    Counter armed;                   // readable while the framework's thread may sleep in the callback
    Counter wake;                    // raised by the thread's exit signal
    std::function<void()> onEmptied; // a host's thread emptied the armed descriptor

    void exitSignalSent() override { wake.raise(); }

    static bool onMessageThreadOfTheFramework()
    {
        const auto* thread = juce::Thread::getCurrentThread();
        return thread != nullptr && thread->getThreadName() == messageThreadName;
    }

    // Called by the event loop whenever the armed descriptor is readable.
    void onArmed()
    {
        auto* thread = juce::Thread::getCurrentThread();
        if (thread == nullptr || thread->getThreadName() != messageThreadName)
        {
            armed.empty(); // a host's thread drives the loop: never wait, never keep it spinning
            if (onEmptied)
                onEmptied();
            return;
        }

        thread->addListener (this);
        if (! thread->threadShouldExit())
            waitForWork();
        thread->removeListener (this);
        wake.empty();
    }

    // Sleeps until another descriptor of the loop is readable (at once when one is already), the
    // thread is asked to exit, or the longest wait passes.
    void waitForWork()
    {
        std::vector<pollfd> descriptors;
        for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            if (fd != armed.fd)
                descriptors.push_back ({ fd, POLLIN, 0 });
        descriptors.push_back ({ wake.fd, POLLIN, 0 });
        ::poll (descriptors.data(), static_cast<nfds_t> (descriptors.size()), longestWaitMs);
    }
};

// The installed waiter of a framework session, deleted with the session's other objects at the
// framework's shutdown.
class Quietener final : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    Quietener()
    {
        waiter->onEmptied = [this] { startTimer (1000); };
        juce::LinuxEventLoop::registerFdCallback (waiter->armed.fd, [shared = waiter] (int) { shared->onArmed(); });
        waiter->armed.raise();
    }

    ~Quietener() override
    {
        waiter->onEmptied = nullptr; // at the framework's shutdown no thread runs the loop any more
        stopTimer();
        juce::LinuxEventLoop::unregisterFdCallback (waiter->armed.fd);
        waiter->wake.raise();
        clearSingletonInstance();
    }

    JUCE_DECLARE_SINGLETON (Quietener, false)

private:
    // Arms the descriptor again once the framework's thread runs the loop after a host drove it.
    void timerCallback() override
    {
        if (! Waiter::onMessageThreadOfTheFramework())
            return;
        stopTimer();
        waiter->armed.empty();
        waiter->armed.raise();
    }

    std::shared_ptr<Waiter> waiter = std::make_shared<Waiter>();
};

JUCE_IMPLEMENT_SINGLETON (Quietener)
} // namespace

void quietenPluginMessageThread()
{
    Quietener::getInstance();
}
} // namespace kestruneamp
