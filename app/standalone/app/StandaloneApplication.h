#pragma once

#include "PluginHolder.h"
#include "QuitSignals.h"
#include "SettingsFile.h"
#include "StandaloneWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestruneamp::standalone
{
// The application object of one edition's standalone application: its settings file
// ("<Product>.settings" in the user's application-support folder), the holder and the window.
// Quitting (the window's close button, the system's request, an interrupt from the terminal, or
// SIGTERM and SIGHUP) closes the window, which saves the processor state, and then the holder.
// Message thread.
class StandaloneApplication final : public juce::JUCEApplication
{
public:
    StandaloneApplication (juce::String productName, juce::String version, PluginHolder::ProcessorFactory factory);

    const juce::String getApplicationName() override { return name; }
    const juce::String getApplicationVersion() override { return version; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override { quit(); }

    // Where the settings of a product live.
    static juce::File settingsFile (const juce::String& productName);

private:
    juce::String name;
    juce::String version;
    PluginHolder::ProcessorFactory factory;
    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<SettingsFile> settings;
    std::unique_ptr<PluginHolder> holder;
    std::unique_ptr<StandaloneWindow> window;
};
} // namespace kestruneamp::standalone
