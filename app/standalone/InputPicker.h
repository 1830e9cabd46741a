#pragma once

#include "InputChoice.h"
#include "InputMixer.h"
#include "StandaloneHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <functional>

// The standalone applications' input picker: which device inputs feed the processor's input
// channels, remembered per input device in the application's settings, mixed on the audio thread
// and offered in the input menus. One per process, created by the first editor that opens in a
// standalone application and deleted at application shutdown.
namespace kestruneamp::standaloneInputs
{
class Picker final : public standalone::InputPicker, public juce::DeletedAtShutdown, private juce::Timer
{
public:
    // Input 0 alone; the mixer as if all 64 inputs were active at 48000 Hz. Becomes the process's
    // picker.
    Picker();
    ~Picker() override;

    // Device start, under the audio-callback lock: the mixer follows the device's active inputs and
    // sample rate.
    void aboutToStart (juce::AudioIODevice* device) override;
    // Audio thread: meters and mixes one block.
    void pick (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples) override;

    // Message thread from here on.

    // The meters' decay and then `sync`: what the 30 Hz timer does.
    void tick();
    // Re-reads the device and, for a new input device, its stored choices (writing defaults the
    // first time a device is seen); puts the choice in force into the word the audio thread reads.
    void sync();
    // Makes the device inputs of a mask (bit i: input i) active and saves the device setup.
    void enableInputs (std::uint64_t mask);
    // A click on an input of the menu's list; with shift it adds or sets the second input.
    void choose (int input, bool shift);

    bool isChosen (int input) const noexcept;
    juce::String tagOf (int input) const;
    // "IN 3", "IN 1 + IN 2", "IN 1, IN 2"; empty without inputs.
    juce::String choiceText() const;
    bool stereo() const noexcept { return stereoFlag; }
    int inputCount() const noexcept { return inputs; }
    const juce::String& deviceName() const noexcept { return device; }
    const InputChoice& appliedChoice() const noexcept { return applied; }

    // The input section of an input menu: the header ("IN  " and the choice text) when asked, the
    // list of inputs and the hint. Only for a picker with inputs.
    void addTo (juce::PopupMenu& menu, bool header);
    // The menu item holding the list of the device's inputs, whose clicks choose through the
    // process's picker; and the hint line's text.
    std::unique_ptr<juce::PopupMenu::CustomComponent> makeListItem();
    juce::String hintText() const;

    // The holder's settings, read and written through the process's holder at the moment of the
    // call (empty text, nothing, without one).
    std::function<juce::String (const juce::String& key)> getSetting;
    std::function<void (const juce::String& key, const juce::String& value)> setSetting;

    // The audio side; for tests.
    InputMixer& mixer() noexcept { return audio; }

    static constexpr int listItemId = 0x7f000000;
    static constexpr int hintItemId = 0x7f000001;

private:
    class ListItem;

    void timerCallback() override { tick(); }
    void storeChoice (const InputChoice& choice, bool stereoKey);
    void loadStoredChoices (std::uint64_t active);

    std::atomic<std::uint32_t> packedChoice { 0 }; // written by the message thread (sync), read by the audio thread
    InputMixer audio;                              // device start and audio thread
    // Message thread:
    juce::String device;
    int inputs = 0;
    std::uint64_t activeMask = 0;
    InputChoice monoChoice {};
    InputChoice stereoChoice { ChoiceMode::split, 0, 1 };
    InputChoice applied {};
    bool stereoFlag = false;

    friend void installPicker();
};

// The process's picker; null before one is installed and after it is deleted (message thread).
Picker* picker() noexcept;

// What the editors call when they open: in a standalone application, and when no picker exists yet,
// creates the picker, syncs it, prepares it for the running device and hands it to the holder
// under the audio-callback lock, then starts its 30 Hz timer. Nothing in a plug-in.
void installPicker();

// The displayed level of a device input, as a linear amplitude; 0 without a picker or past input 63.
float levelOf (int input) noexcept;

// The input section for an input menu when the picker has inputs (true); false, adding nothing,
// otherwise, when the menu shows the plug-in's input lines instead.
bool addTo (juce::PopupMenu& menu, bool header);
} // namespace kestruneamp::standaloneInputs
