#include "StandaloneLink.h"

namespace kestruneamp::standaloneLink
{
namespace
{
Hooks& installed()
{
    static Hooks hooks;
    return hooks;
}
} // namespace

void install (Hooks hooks)
{
    installed() = std::move (hooks);
}

const Hooks& hooks()
{
    return installed();
}

bool holderExists()
{
    return hooks().holderExists && hooks().holderExists();
}

juce::PropertiesFile* settings()
{
    return hooks().settings ? hooks().settings() : nullptr;
}

juce::AudioDeviceManager* deviceManager()
{
    return hooks().deviceManager ? hooks().deviceManager() : nullptr;
}

void saveAudioDeviceState()
{
    if (hooks().saveAudioDeviceState)
        hooks().saveAudioDeviceState();
}

void startInputPicker()
{
    if (hooks().startInputPicker)
        hooks().startInputPicker();
}

bool addInputLines (juce::PopupMenu& menu, bool withHeader)
{
    return hooks().addInputLines && hooks().addInputLines (menu, withHeader);
}

void storeWindowPosition (int x, int y)
{
    if (hooks().storeWindowPosition)
        hooks().storeWindowPosition (x, y);
}

void firstRunStereoStep()
{
    if (hooks().firstRunStereoStep)
        hooks().firstRunStereoStep();
}
} // namespace kestruneamp::standaloneLink
