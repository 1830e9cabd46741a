#include "MessageLoop.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <thread>

namespace juce
{
// The framework's own step of its Linux message loop (the loop that runDispatchLoop runs).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace kestrune::testing
{
bool runMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);

    for (;;)
    {
        if (condition())
            return true;

        if (std::chrono::steady_clock::now() >= deadline)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

void drainMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

void pumpMessages (int milliseconds)
{
    runMessagesUntil ([] { return false; }, milliseconds);
}
} // namespace kestrune::testing
