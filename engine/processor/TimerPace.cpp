#include "TimerPace.h"

namespace kestruneamp
{
TimerPace::TimerPace (juce::Timer& timerToPace, std::function<void()> tickToRun) : timer (timerToPace), tick (std::move (tickToRun))
{
}

void TimerPace::start()
{
    quietTicks = 0;
    resting.store (false);
    timer.startTimerHz (fastHz);
}

void TimerPace::afterTick (bool work)
{
    if (! timer.isTimerRunning())
        return; // stopped for good, or a tick called by hand
    quietTicks = work ? 0 : quietTicks + 1;
    if (quietTicks < quietTicksBeforeRest)
    {
        // A wake that raced this tick may have left the timer resting with the flag down.
        if (resting.exchange (false) || timer.getTimerInterval() != 1000 / fastHz)
            timer.startTimerHz (fastHz);
        return;
    }

    if (! resting.exchange (true))
        timer.startTimer (restIntervalMs);
}

void TimerPace::hurry()
{
    if (! timer.isTimerRunning())
        return; // stopped for good
    quietTicks = 0;
    timer.startTimerHz (fastHz);
    tick();
}
} // namespace kestruneamp
