#pragma once

#include "FaceLayout.h"
#include "Markings.h"

#include <array>
#include <vector>

namespace kestruneamp::channels
{
class Channels;
}

// What a channel puts on the console face: which switch key plays which value of which selector
// of the channel's device, and where its tone knobs and switch keys sit with their lettering. The
// console calls these when it brings its face in step with a channel, and the web export for every
// channel. Message thread (they read the processor's state and devices).
namespace kestruneamp::face
{
// The switch keys 2 to 7 an edition keeps for switches of its own (index 0 is key 2).
using OwnKeys = std::array<bool, 6>;
// The console's eight keys' captions (0 and 1 the filter keys, 2 to 7 the switch keys).
using KeyCaptions = std::array<juce::String, 8>;

// A value meaning "off": trimmed and lowered, "off", "0", "false" or "no".
bool isOffValue (const juce::String& text);

// Items placed along a row: their centres and the row's scale.
struct RowLayout
{
    std::vector<juce::Point<float>> centres;
    float scale = 1.0f;
};

// Places n items along the row: shrunk as far as its least scale when they do not fit at full
// scale, thinned to the items that fit at that scale, spread over the row's room when it asks for
// that and fewer fit, centred on the row's middle line.
RowLayout layoutRow (const Row& row, int count);

// The switch keys of a channel: for each selector of its device the channel does not fix, one
// toggle key for an on/off pair or one key per value, on the free keys in order while enough are
// left; then one entry per key the edition keeps, with that key's caption.
std::vector<KeyAssignment> deviceKnobs (const channels::Channels& model, int channel, const OwnKeys& ownKeys,
                                        const KeyCaptions& keyCaptions);

// The markings of a channel on the face the places describe: tone-knob legends with their curves,
// the filter keys, the switch keys with their words, the group labels and the key bar. The switch
// keys are currentKeys for the current channel, deviceKnobs for any other.
Markings markingsFor (const channels::Channels& model, int channel, const Places& places, const OwnKeys& ownKeys,
                      const KeyCaptions& keyCaptions, const std::vector<KeyAssignment>& currentKeys);
} // namespace kestruneamp::face
