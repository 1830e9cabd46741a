// The main of every test executable that uses the framework: a temporary home, the framework
// initialised, and the main thread as its message thread.
#include "TempHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    kestrune::testing::ScopedTempHome home;
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
