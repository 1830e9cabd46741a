#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace kestruneamp::standalone
{
// The standalone application's settings file ("<Product>.settings"), the framework's property file
// in its XML form: written 3 s after a change and when it is destroyed, through the settings writer,
// so that a file that cannot be written is said, once, on standard error and in the editor's window
// (processor/SettingsWriter.h) instead of being lost without a word. The values stay in the running
// application either way. Message thread.
class SettingsFile final : public juce::PropertiesFile
{
public:
    SettingsFile (const juce::File& file, const juce::String& product);
    ~SettingsFile() override;

    // Writes the values when they changed since the last write; false when the file could not be
    // written (and the values are still to be written).
    bool store();

private:
    void propertyChanged() override;

    class Pause final : public juce::Timer
    {
    public:
        explicit Pause (SettingsFile& owner) : file (owner) {}
        ~Pause() override { stopTimer(); }
        void timerCallback() override;

    private:
        SettingsFile& file;
    };

    const juce::String product;
    Pause pause { *this };
};
} // namespace kestruneamp::standalone
