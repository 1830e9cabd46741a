#pragma once

#include "processor/SettingsWriter.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace kestruneamp
{
// An editor's word that a settings file could not be written: four times a second it takes the
// notice the settings writer left (wendmark::appkit::takeUnsavedNotice), and hands it to `show` as
// the title and message of the editor's own warning. A notice is taken once in the process, by the
// first editor that looks, so two windows never both say it. Message thread.
class SettingsNotice final : private juce::Timer
{
public:
    using Show = std::function<void (const juce::String& title, const juce::String& message)>;

    explicit SettingsNotice (Show show);
    ~SettingsNotice() override;

    // Shows the notice left since the last look, if there is one (the timer's tick; tests call it).
    void look();

    static juce::String title();
    static juce::String message (const wendmark::appkit::UnsavedSettings& unsaved);

private:
    void timerCallback() override { look(); }

    Show show;
};
} // namespace kestruneamp
