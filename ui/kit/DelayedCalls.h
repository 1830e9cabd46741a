#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

namespace kestruneamp
{
// One-shot calls that a component makes a little later and owns: each runs once, after its delay,
// unless its owner ends first, which drops every call still waiting (with what it captured). The
// framework's `Timer::callAfterDelay` instead leaves its call behind the closed editor until the
// delay passes, and for good when no message loop runs any more. Each call is its own timer, so a
// later call never replaces an earlier one; a call may make further calls, or end the owner.
// Message thread only.
class DelayedCalls
{
public:
    DelayedCalls();
    ~DelayedCalls();

    // Runs `call` once on the message thread, `milliseconds` from now.
    void after (int milliseconds, std::function<void()> call);
    // The calls still waiting.
    int waiting() const noexcept { return static_cast<int> (calls.size()); }

private:
    class Call;
    void finished (Call& call);

    std::vector<std::unique_ptr<Call>> calls;

    JUCE_DECLARE_NON_COPYABLE (DelayedCalls)
};
} // namespace kestruneamp
