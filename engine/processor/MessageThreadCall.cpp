#include "MessageThreadCall.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace kestruneamp
{
bool callOnMessageThreadAndWait (std::function<void()> call, int timeoutMs)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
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
