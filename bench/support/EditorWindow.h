#pragma once

// Edition A's processor and editor window for the editor benchmarks, in a home folder of their own
// (removed afterwards), with the framework initialised. The window opens at 1230 × 712, its
// opening size on a large display.

#include "faceplate/AmpEditor.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace kestrune::bench
{
struct EditorWindow
{
    explicit EditorWindow (const std::string& name)
        : home (std::filesystem::temp_directory_path() / (name + "-" + std::to_string (::getpid())))
    {
        std::filesystem::create_directories (home);
        ::setenv ("HOME", home.c_str(), 1);
        ::setenv ("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::setenv ("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        processor = std::make_unique<kestruneamp::AmpProcessor> (kestruneamp::editions::kestruneBass());
        editor = std::make_unique<kestruneamp::AmpEditor> (*processor);
        editor->setSize (1230, 712);
    }

    ~EditorWindow()
    {
        editor.reset();
        processor.reset();
        std::filesystem::remove_all (home);
    }

    const std::filesystem::path home;
    const juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<kestruneamp::AmpProcessor> processor;
    std::unique_ptr<kestruneamp::AmpEditor> editor;
};
} // namespace kestrune::bench
