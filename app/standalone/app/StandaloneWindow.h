#pragma once

#include "PluginHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestruneamp::standalone
{
// The standalone application's window: the edition's editor under a title bar with an "Options"
// button (audio and MIDI settings with the input mute, save, load and reset of the state). It opens
// where it was last closed ("windowX", "windowY"); when it closes it saves the processor state,
// then its position. Message thread.
class StandaloneWindow final : public juce::DocumentWindow
{
public:
    StandaloneWindow (const juce::String& title, PluginHolder& holder);
    ~StandaloneWindow() override;

    // The consoles hide it; edition A keeps it.
    juce::Button& optionsButton() noexcept { return options; }
    void showAudioSettings();

    void closeButtonPressed() override;
    void resized() override;

private:
    void showOptionsMenu();
    void openEditor();
    void closeEditor();

    PluginHolder& holder;
    juce::TextButton options { "Options" };
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace kestruneamp::standalone
