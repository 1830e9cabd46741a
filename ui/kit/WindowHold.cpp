#include "WindowHold.h"

#include "HeldInput.h"

#include <algorithm>

namespace kestruneamp
{
namespace
{
constexpr int checkMilliseconds = 20;
constexpr int mostChecks = 250; // about five seconds, longer on a busy machine
} // namespace

WindowHold::~WindowHold()
{
    stopTimer();
}

void WindowHold::change (juce::Component& toHold, const std::function<void()>& changeBounds)
{
    stop();
    // A paint now makes the framework's image of the window, if it had let it go, and sends the
    // bounds the window has now, not the stale ones of a paint during the change.
    if (auto* peer = toHold.getPeer())
    {
        toHold.repaint (0, 0, 1, 1);
        peer->performAnyPendingRepaintsNow();
    }
    before = toHold.getBounds();
    changeBounds();
    wanted = toHold.getBounds();
    if (wanted == before)
        return;
    window = &toHold;
    checks = 0;
    confirmed = 0;
    putBacks = 0;
    nextPutBack = 0;
    startTimer (checkMilliseconds);
}

void WindowHold::stop()
{
    stopTimer();
    window = nullptr;
}

void WindowHold::timerCallback()
{
    auto* held = window.getComponent();
    auto* peer = held != nullptr ? held->getPeer() : nullptr;
    if (peer == nullptr || ++checks > mostChecks)
    {
        stop();
        return;
    }
    if (held->getBounds() != wanted)
    {
        confirmed = 0;
        // Back where it stood: a configure read the server's old geometry, or the old bounds were
        // sent again. Anywhere else is the window manager's or the user's doing, which is left.
        // While the manager has not answered yet each move back brings the next, so the moves back
        // are undone less and less often.
        if (held->getBounds() == before && checks >= nextPutBack)
        {
            held->setBounds (wanted);
            nextPutBack = checks + (1 << std::min (putBacks++, 4));
        }
        return;
    }
    const auto onServer = boundsOnServer (*peer);
    confirmed = ! onServer.has_value() || *onServer == wanted ? confirmed + 1 : 0;
    if (confirmed >= 2)
        stop();
}
} // namespace kestruneamp
