#pragma once

// What the fuzz targets over a processor share: the check that ends the run, the temporary home
// and framework of the whole run, and the saved state a target compares before and after an input.
// The targets compile the test support's TempHome.cpp in and see its folder.
#include "TempHome.h"
#include "processor/AmpProcessor.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kestrune::fuzzing
{
inline void require (bool condition)
{
    if (! condition)
        std::abort();
}

// The temporary home and the framework, made on the first input, on the thread that runs the
// inputs, which becomes the message thread; never destroyed, so nothing of the framework is torn
// down while the process ends. Only the home's folder goes when the run ends (libFuzzer and the
// replay driver both end with exit), so that no run leaves one behind in the temporary folder.
// Call it before making anything of the framework.
inline void startFramework()
{
    static auto* home = new kestrune::testing::ScopedTempHome();
    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    static const int removal = std::atexit ([] {
        std::error_code ignored;
        std::filesystem::remove_all (home->root(), ignored);
    });
    juce::ignoreUnused (framework, removal);
}

// The one object of its type for the whole run, made on the first input once the framework is
// started; never destroyed, as the framework.
template <typename Object>
Object& forTheRun()
{
    startFramework();
    static auto* instance = new Object();
    return *instance;
}

// The state the host would save.
inline juce::MemoryBlock savedState (kestruneamp::AmpProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}
} // namespace kestrune::fuzzing
