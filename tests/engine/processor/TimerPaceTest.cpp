// The processor's timer: 30 Hz while it has work, resting after two quiet seconds, and back at
// once when anything changes, from whatever thread.
#include "MessageLoop.h"
#include "TestProcessors.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"
#include "processor/TimerPace.h"

#include <gtest/gtest.h>

#include <thread>

using kestruneamp::TimerPace;
using namespace kestrune::testing;

namespace
{
constexpr int fastInterval = 1000 / TimerPace::fastHz;

struct PacedTimer : juce::Timer
{
    void timerCallback() override { ++ticks; }
    int ticks = 0;
    TimerPace pace { *this, [this] { timerCallback(); } };
};
} // namespace

TEST (TimerPace, restsAfterTwoQuietSecondsOfTicksAndAWakeFromAnotherThreadTicksAtOnce)
{
    PacedTimer timer;
    timer.pace.start();
    drainMessages();

    for (int i = 0; i < TimerPace::quietTicksBeforeRest - 1; ++i)
        timer.pace.afterTick (false);
    EXPECT_EQ (timer.getTimerInterval(), fastInterval);
    timer.pace.afterTick (true); // work starts the count again
    for (int i = 0; i < TimerPace::quietTicksBeforeRest; ++i)
        timer.pace.afterTick (false);
    EXPECT_TRUE (timer.pace.isResting());
    EXPECT_EQ (timer.getTimerInterval(), TimerPace::restIntervalMs);

    // The audio thread's wake is one write; the message loop's next turn ticks.
    const int before = timer.ticks;
    std::thread ([&] { timer.pace.wake(); }).join();
    drainMessages();
    EXPECT_EQ (timer.ticks, before + 1);
    EXPECT_FALSE (timer.pace.isResting());
    EXPECT_EQ (timer.getTimerInterval(), fastInterval);

    // Awake, a wake writes nothing and ticks nothing.
    timer.pace.wake();
    drainMessages();
    EXPECT_EQ (timer.ticks, before + 1);
}

// The processor rests once its start-up work is done, and a parameter the host sets on its audio
// thread brings the timer back with a step at once: what the step does with the value (the
// selection sync, the workspace) comes no later than at 30 Hz.
TEST (TimerPace, aParameterSetOnAnotherThreadWakesTheRestingProcessor)
{
    auto processor = std::make_unique<kestruneamp::AmpProcessor> (kestruneamp::editions::kestruneBass());
    processor->prepareToPlay (48000.0, 256);
    ASSERT_TRUE (runMessagesUntil (
        [&] {
            runTimerStep (*processor);
            return processor->getTimerInterval() == TimerPace::restIntervalMs;
        },
        10000));

    std::thread ([&] { setParameter (*processor, "out_trim", 3.0f); }).join();
    drainMessages();
    EXPECT_EQ (processor->getTimerInterval(), fastInterval);
    EXPECT_FALSE (processor->workspace().settled()) << "the step that woke saw the change";
}
