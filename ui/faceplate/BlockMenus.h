#pragma once

// The right-click menus of the faceplate's effect blocks, by chain label: the block's on switch,
// its settings as switches, choice lists and value lists, and a reset of its parameters. The
// tuner, gate, limiter, input, output and drive menus live elsewhere: their labels give an empty
// menu. Message thread only.

#include "kit/BlockMenu.h"

namespace kestruneamp::bass
{
Menu menuFor (juce::AudioProcessorValueTreeState& state, const juce::String& label);

Menu filterMenu (juce::AudioProcessorValueTreeState& state, Menu m);
Menu delayMenu (juce::AudioProcessorValueTreeState& state, Menu m);
Menu reverbMenu (juce::AudioProcessorValueTreeState& state, Menu m);
Menu ampMenu (juce::AudioProcessorValueTreeState& state, Menu m);
Menu cabMenu (juce::AudioProcessorValueTreeState& state, Menu m);

// "Q 1", "Q 1.5": a whole number in its shortest form, else one decimal.
juce::String shortNumber (float value);
} // namespace kestruneamp::bass
