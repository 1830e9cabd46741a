#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What an editor reaches of the standalone application it runs in: the holder's settings and
// device manager, the input picker, the window position. The editor libraries link no application
// code; the editions library (which does) installs these hooks once per process. In a plug-in,
// or before the hooks are installed, every call reports no holder and does nothing. Message
// thread.
namespace kestruneamp::standaloneLink
{
struct Hooks
{
    // The holder's settings file; null without a holder or without a settings file.
    std::function<juce::PropertiesFile*()> settings;
    // Whether the process has a standalone holder.
    std::function<bool()> holderExists;
    // The holder's device manager; null without a holder.
    std::function<juce::AudioDeviceManager*()> deviceManager;
    // Stores the holder's audio device state ("audioSetup" and "shouldMuteInput").
    std::function<void()> saveAudioDeviceState;
    // Creates, starts and installs the process's input picker, once per process.
    std::function<void()> startInputPicker;
    // Adds the input picker's lines to a menu (the header when asked); true when it added any.
    std::function<bool (juce::PopupMenu&, bool withHeader)> addInputLines;
    // Stores the window position the application opens at next time.
    std::function<void (int x, int y)> storeWindowPosition;
    // On the first start of a console edition's application: the stereo mode "Stereo Space", once
    // per settings file ("stereoSpaceSet").
    std::function<void()> firstRunStereoStep;
};

// Replaces the hooks (the editions library at start-up; tests).
void install (Hooks hooks);
const Hooks& hooks();

// The hooks' answers, with the plug-in's answer for a hook that is not set.
bool holderExists();
juce::PropertiesFile* settings();
juce::AudioDeviceManager* deviceManager();
void saveAudioDeviceState();
void startInputPicker();
bool addInputLines (juce::PopupMenu& menu, bool withHeader);
void storeWindowPosition (int x, int y);
void firstRunStereoStep();
} // namespace kestruneamp::standaloneLink
