#pragma once

#include "processor/Lineup.h"

#include <juce_data_structures/juce_data_structures.h>

namespace kestruneamp
{
class AmpProcessor;
}

// Where a console edition keeps the player's place in its line-up: one child of the processor's
// parameter state tree (the line-up node), saved with projects, presets and the undo history.
// Readers look the node up every time, as the state it lives in is replaced whole. Message thread.
namespace kestruneamp::channels
{
// The first direct child of the parameter state tree of that type; an invalid tree when there is
// none. Never creates the node.
juce::ValueTree findLineupNode (const AmpProcessor& processor, const juce::String& type);

// The line-up node's "active" channel, clamped to the line-up's channels; 0 when the node or its
// property is missing (not the default channel: that is only where a new node starts).
int currentChannel (const AmpProcessor& processor, const Lineup& lineup);

// A channel number clamped to the line-up's channels (0 for a line-up without channels).
int clampChannel (const Lineup& lineup, int channel);

// The channel whose record holds a channel's reverb, mixes, blend and cabinet slot: the clamped
// channel, moved to the first of its pair when the line-up pairs its channels.
int settingsChannel (const Lineup& lineup, int channel);

// The record of settingsChannel; null for a line-up without channels.
const Lineup::Channel* settingsOf (const Lineup& lineup, int channel);
} // namespace kestruneamp::channels
