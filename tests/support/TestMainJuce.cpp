// The main of every test executable that uses the framework: a temporary home, the framework
// initialised, and the main thread as its message thread; a run that reached the audio kernels is
// repeated on their narrower paths. Under the address sanitizer, the leak check at the end leaves
// out the framework's and the OpenGL driver's own leaks and fails the program on any other
// (LeakCheck.h).
#include "KernelPathsRun.h"
#include "LeakCheck.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace
{
// The framework's shutdown joins the threads it still waits for, the worlds' among them (a world
// let go ends at its next step): one that never ends would hold the program until the suite's
// time-out, so once armed the watch ends the program after half a minute, saying what it waited for.
class ShutdownWatch
{
public:
    ShutdownWatch() = default;
    ShutdownWatch (const ShutdownWatch&) = delete;
    ShutdownWatch& operator= (const ShutdownWatch&) = delete;
    ~ShutdownWatch()
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            done = true;
        }
        ended.notify_all();
        if (watch.joinable())
            watch.join();
    }

    void arm()
    {
        watch = std::thread ([this] {
            std::unique_lock<std::mutex> lock (mutex);
            if (! ended.wait_for (lock, std::chrono::seconds (30), [this] { return done; }))
            {
                std::fputs ("the framework's shutdown did not end within 30 s: a thread it joins (a world's?) never ended\n", stderr);
                std::_Exit (1);
            }
        });
    }

private:
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread watch;
};
} // namespace

int main (int argc, char** argv)
{
    const kestrune::testing::KernelPathsRun narrower (argc, argv);
    testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        kestrune::testing::ScopedTempHome home;
        // Without a DISPLAY the framework connects to ":0.0", which may be the virtual screen of a
        // test running beside this one (scripts/with-xvfb.sh), and dies with it when that test
        // ends. A test without a screen of its own gets a display name that no server answers.
        if (const char* display = std::getenv ("DISPLAY"); display == nullptr || *display == '\0')
            ::setenv ("DISPLAY", ":65535", 1);
        ShutdownWatch shutdown;
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
        kestrune::testing::keepGlDriversForTheLeakCheck();
        shutdown.arm();
    }
    kestrune::testing::endWithTheLeakCheck();
    return narrower.after (result);
}
