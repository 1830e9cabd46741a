#pragma once

#include "MessageThreadWake.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace kestruneamp
{
// The pace of the processor's timer. It ticks at 30 Hz while the processor has work: an editor
// open, a change of the live state, a change still settling, restores or background jobs
// waiting, the device restore window open. After two seconds of ticks without any, it rests at
// one tick a second, and the first change from any thread (a parameter the host automates on its audio thread,
// the parameter tree, a restore, an editor opening) brings it back to 30 Hz with a tick at once,
// so nothing it does comes later than at 30 Hz. Owned by the processor; message thread unless
// marked.
class TimerPace
{
public:
    static constexpr int fastHz = 30;
    static constexpr int restIntervalMs = 1000;
    static constexpr int quietTicksBeforeRest = 2 * fastHz;

    // The timer to pace and what runs one tick of it (its callback).
    TimerPace (juce::Timer& timer, std::function<void()> tick);

    // Starts the timer at 30 Hz.
    void start();
    // After every tick: whether the tick found work.
    void afterTick (bool work);
    // Something changed: a resting timer ticks at once and runs at 30 Hz again. Any thread; at
    // most one write to an eventfd per rest, nothing else.
    void wake() noexcept
    {
        if (resting.load() && resting.exchange (false))
            wakeUp.raise();
    }
    bool isResting() const noexcept { return resting.load(); }

private:
    void hurry();

    juce::Timer& timer;
    const std::function<void()> tick;
    int quietTicks = 0;
    std::atomic<bool> resting { false }; // any thread (atomic)
    MessageThreadWake wakeUp { [this] { hurry(); } };
};
} // namespace kestruneamp
