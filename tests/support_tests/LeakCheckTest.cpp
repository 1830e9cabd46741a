#include "LeakCheck.h"
#include "MessageLoop.h"
#include "ScopedVariable.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace
{
// Memory of ours lost inside a callback the framework makes: the leak's stack holds the
// framework's frames beneath ours.
class LeakInATimerCallback : public juce::Timer
{
public:
    ~LeakInATimerCallback() override { stopTimer(); }

    void timerCallback() override
    {
        stopTimer();
        // Several blocks, each pointer overwritten by the next: no stale copy in a register or a
        // stack slot keeps all of them seen.
        for (int i = 0; i < 8; ++i)
            lost = new char[64];
        lost = nullptr;
        fired = true;
    }

    bool fired = false;

private:
    char* volatile lost = nullptr;
};

bool exitedAsFailed (int status) { return WIFEXITED (status) && WEXITSTATUS (status) != 0; }
} // namespace

// The program ends the way the test mains end it, under halt_on_error=0, with which the
// sanitizer's own check at exit would leave the exit status 0. The leak's frame reads as the
// callback's class and name from the symbol table, or, from line tables (-g1), as the name alone
// with this file.
TEST (LeakCheck, aLeakOfOursInsideAFrameworkCallbackFailsTheProgramWhateverTheOptions)
{
    if (! kestrune::testing::leakCheckRuns())
        GTEST_SKIP() << "only the address sanitizer's build checks for leaks";

    GTEST_FLAG_SET (death_test_style, "threadsafe"); // the child runs the framework's timer thread
    const std::string leakFrame = "(LeakInATimerCallback::timerCallback|timerCallback[^\n]*LeakCheckTest\\.cpp)";
    const char* options = std::getenv ("ASAN_OPTIONS");
    const kestrune::testing::ScopedVariable recovering (
        "ASAN_OPTIONS", std::string (options != nullptr ? options : "") + ":halt_on_error=0");
    EXPECT_EXIT (
        {
            LeakInATimerCallback leaker;
            leaker.startTimer (1);
            if (kestrune::testing::runMessagesUntil ([&] { return leaker.fired; }, 10000))
                kestrune::testing::endWithTheLeakCheck();
        },
        exitedAsFailed, "detected memory leaks.*" + leakFrame);
}
