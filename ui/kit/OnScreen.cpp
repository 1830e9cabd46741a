#include "OnScreen.h"

#include <array>

namespace kestruneamp
{
namespace
{
constexpr juce::uint32 answerLifeMs = 100;

// The last answers of a few windows (an editor, a second instance's), the oldest replaced.
struct MinimisedAnswer
{
    const juce::ComponentPeer* peer = nullptr;
    juce::uint32 askedAt = 0;
    bool minimised = false;
};

bool isMinimised (juce::ComponentPeer& peer)
{
    static std::array<MinimisedAnswer, 4> answers {};
    const auto now = juce::Time::getMillisecondCounter();
    MinimisedAnswer* oldest = &answers[0];
    for (auto& answer : answers)
    {
        if (answer.peer == &peer)
        {
            if (now - answer.askedAt < answerLifeMs)
                return answer.minimised;
            oldest = &answer;
            break;
        }
        if (answer.askedAt < oldest->askedAt)
            oldest = &answer;
    }
    *oldest = { &peer, now, peer.isMinimised() };
    return oldest->minimised;
}
} // namespace

bool showsOnScreen (const juce::Component& component)
{
    const juce::Component* top = &component;
    for (const auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (! c->isVisible())
            return false;
        top = c;
    }
    auto* peer = top->getPeer();
    return peer != nullptr && ! isMinimised (*peer);
}
} // namespace kestruneamp
