#include "MessageThreadCall.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace kestruneamp
{
bool callOnMessageThreadAndWait (std::function<void()> call, int timeoutMs)
{
    // A thread that holds the message manager's lock stands in for the message thread, which waits
    // for it: the call runs here.
    if (juce::MessageManager::existsAndIsCurrentThread() || juce::MessageManager::existsAndIsLockedByCurrentThread())
    {
        call();
        return true;
    }

    auto done = std::make_shared<juce::WaitableEvent> (true);
    const bool posted = juce::MessageManager::callAsync ([done, call = std::move (call)] {
        call();
        done->signal();
    });
    return posted && done->wait (timeoutMs);
}
} // namespace kestruneamp
