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

#include <cstdlib>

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
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
        kestrune::testing::keepGlDriversForTheLeakCheck();
    }
    kestrune::testing::endWithTheLeakCheck();
    return narrower.after (result);
}
