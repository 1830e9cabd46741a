#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace kestruneamp
{
// Wakes the message thread from any thread, the audio thread included, without locking or
// allocating: an eventfd that the framework's event loop watches. Raising it is one non-blocking
// write (none while an earlier raise waits for its callback); the callback then runs on the
// message thread, on whichever thread runs the framework's loop. Built and destroyed on the
// message thread, or off it with the message manager locked; no callback runs after destruction.
class MessageThreadWake
{
public:
    explicit MessageThreadWake (std::function<void()> onWake);
    ~MessageThreadWake();

    // Any thread.
    void raise() noexcept;

private:
    struct Shared;
    std::shared_ptr<Shared> shared; // also held by the event loop's callback

    MessageThreadWake (const MessageThreadWake&) = delete;
    MessageThreadWake& operator= (const MessageThreadWake&) = delete;
};
} // namespace kestruneamp
