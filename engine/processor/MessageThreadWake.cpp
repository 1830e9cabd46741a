#include "MessageThreadWake.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kestruneamp
{
struct MessageThreadWake::Shared
{
    explicit Shared (std::function<void()> callback) : onWake (std::move (callback)) {}
    ~Shared()
    {
        if (fd >= 0)
            ::close (fd);
    }

    // The event loop's callback: empties the counter, then wakes the owner unless it is gone.
    void woken()
    {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read (fd, &count, sizeof (count));
        raised.store (false, std::memory_order_release);
        if (alive.load (std::memory_order_acquire) && onWake)
            onWake();
    }

    const int fd = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
    std::atomic<bool> raised { false };
    std::atomic<bool> alive { true };
    const std::function<void()> onWake;
};

MessageThreadWake::MessageThreadWake (std::function<void()> onWake) : shared (std::make_shared<Shared> (std::move (onWake)))
{
    if (shared->fd >= 0)
        juce::LinuxEventLoop::registerFdCallback (shared->fd, [keep = shared] (int) { keep->woken(); });
}

MessageThreadWake::~MessageThreadWake()
{
    shared->alive.store (false, std::memory_order_release);
    if (shared->fd >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (shared->fd);
}

void MessageThreadWake::raise() noexcept
{
    if (shared->fd < 0 || shared->raised.exchange (true, std::memory_order_acq_rel))
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (shared->fd, &one, sizeof (one));
}
} // namespace kestruneamp
