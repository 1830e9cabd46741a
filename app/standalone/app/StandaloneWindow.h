#pragma once

#include "PluginHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestruneamp::standalone
{
// The standalone application's window: the edition's editor under a title bar with an "Options"
// button (audio and MIDI settings with the input mute, save, load and reset of the state). It opens
// where it was last closed ("windowX", "windowY"); when it closes it closes the audio settings
// (which store the audio setup), saves the processor state, then its position as the X server has
// it. The keyboard focus it gains, and gets back from the Options menu's dialogs, goes to the
// editor. Message thread.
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
    void focusGained (FocusChangeType cause) override;

private:
    // Paints the window once before it shows (see the definition).
    void paintFirstPictureUnseen();
    void showOptionsMenu();
    // What a dialog or file chooser of the Options menu runs when it closes: the editor takes the
    // keyboard back, so that its keys act at once (the window would otherwise keep it).
    std::function<void()> editorFocusTaker();
    void openEditor();
    void closeEditor();

    PluginHolder& holder;
    juce::TextButton options { "Options" };
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    // The audio settings while they are open: they close with the window, while the holder whose
    // setup they store when they close is still there.
    juce::Component::SafePointer<juce::Component> audioSettings;
};
} // namespace kestruneamp::standalone
