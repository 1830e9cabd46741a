// The console editions play from a MIDI controller: the processor records the last program change
// and the last value of each controller on the audio thread; the poll takes them by exchanging
// them with -1 and turns them into a channel choice and parameter writes. An open console polls
// 100 times a second; while none is open the engine's tick does, so a foot controller works with
// the window closed, and each recorded value acts once. A poll that finds nothing new does eight
// exchanges, two loads and nothing else.
#include "MidiControl.h"
#include "Engine.h"
#include "LineupNode.h"

#include "processor/AmpProcessor.h"

#include <algorithm>

namespace kestruneamp::channels
{
namespace
{
// Sets a normalised value with the host told; no gesture. Nothing for a parameter the layout lacks.
void writeNormalised (juce::RangedAudioParameter* parameter, float normalised)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (normalised);
}
} // namespace

float midiToneValue (int value)
{
    const float v = static_cast<float> (value);
    const float curve = value <= 64 ? v * 0.5f / 64.0f : 0.5f + (v - 64.0f) * 0.5f / 63.0f;
    return std::min (curve, 1.0f);
}

bool Engine::pollMidi (const MidiActions& actions)
{
    // The program and the controllers of the same callbacks, so that a channel and the drive sent
    // after it are never split between two polls: the channel first, then the controllers on it.
    const auto polled = processor->takePolledMidi();
    if (polled.program >= 0 && actions.selectChannel)
        actions.selectChannel (polled.program);

    const auto& taken = polled.controllers; // 20 to 26
    if (std::none_of (taken.begin(), taken.end(), [] (int value) { return value >= 0; }))
        return false;

    auto& workspace = processor->workspace();
    workspace.beginChange();

    if (taken[0] >= 0 && actions.midiSwitch)
        actions.midiSwitch (taken[0] >= 64);
    if (taken[1] >= 0)
        writeNormalised (processor->parameter ("cab_hpf_on"), taken[1] >= 64 ? 1.0f : 0.0f);
    if (taken[2] >= 0)
        writeNormalised (processor->parameter ("cab_lpf_on"), taken[2] >= 64 ? 1.0f : 0.0f);
    if (taken[3] >= 0)
        writeNormalised (processor->parameter ("preamp_gain"), std::min (1.0f, static_cast<float> (taken[3]) / 127.0f));
    for (int band = 0; band < 3; ++band)
    {
        const int value = taken[static_cast<size_t> (4 + band)];
        if (value < 0)
            continue;
        const int channel = currentChannel (*processor, *channels.lineup);
        const int knob = channels.toneIndex (channel, band);
        if (knob >= 0)
            writeNormalised (processor->parameter (channels.toneParameter (channel, knob)), midiToneValue (value));
    }

    workspace.endChange();
    return true;
}
} // namespace kestruneamp::channels
