#include "DelayedCalls.h"

#include <algorithm>

namespace kestruneamp
{
class DelayedCalls::Call final : public juce::Timer
{
public:
    Call (DelayedCalls& ownerToTell, std::function<void()> callToMake) : owner (ownerToTell), call (std::move (callToMake)) {}
    ~Call() override { stopTimer(); }

    void timerCallback() override
    {
        stopTimer();
        // The call outlives its timer: the owner drops the timer first, so whatever the call
        // does, even ending the owner, touches nothing that is gone.
        auto made = std::move (call);
        owner.finished (*this);
        if (made)
            made();
    }

private:
    DelayedCalls& owner;
    std::function<void()> call;
};

DelayedCalls::DelayedCalls() = default;

DelayedCalls::~DelayedCalls() = default;

void DelayedCalls::after (int milliseconds, std::function<void()> call)
{
    calls.push_back (std::make_unique<Call> (*this, std::move (call)));
    calls.back()->startTimer (std::max (1, milliseconds));
}

void DelayedCalls::finished (Call& call)
{
    const auto found = std::find_if (calls.begin(), calls.end(), [&call] (const auto& c) { return c.get() == &call; });
    if (found != calls.end())
        calls.erase (found);
}
} // namespace kestruneamp
