#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace kestruneamp::face
{
// What one switch key of the console (keys 2 to 7) does for the current channel: it plays one
// value of one selector of the channel's device, or it is a key the edition keeps for itself.
// Built by deviceKnobs; the console keeps the current channel's list. Message thread.
struct KeyAssignment
{
    int key = 0;                // console key index, 2 to 7
    int selector = -1;          // selector n of the device (selectorParamId ("preamp", n)); -1 for a kept key
    int lit = -1;               // value index while the key is on (the key is lit while the selector has it); -1 for a kept key
    int off = -1;               // value index when the key is switched off; -1: one key of a group, it cannot be switched off
    juce::String control;       // the control's name; empty for a kept key
    juce::String caption;       // the key's word
    juce::String captionPrefix; // shown before the caption in the hover tag and over the keys as a group label

    // The prefix, a space and the caption; the caption alone without a prefix.
    juce::String fullCaption() const;

    bool operator== (const KeyAssignment&) const = default;
};

// The lettering a channel engraves on the console face around its controls: knob names with a
// small tone curve each, key words, group labels over runs of keys and a bar behind the switch
// keys. In design units of the 1672 × 941 face. Built by markingsFor; the console keeps the
// current channel's, the picture a copy it paints. Two records are equal when every field is,
// exactly (floats and rectangles bit for bit as compared by ==, lists element by element).
struct Markings
{
    struct Knob
    {
        juce::Rectangle<float> box;   // the knob
        juce::Rectangle<float> label; // its name, and its hover spot
        juce::String text;            // the knob's name in upper case
        int tone = 0;                 // the knob's number
        juce::String param;           // the parameter it plays
        std::vector<float> curve;     // 40 values in 0..1 over 30 Hz to 16 kHz; empty without a measured section

        bool operator== (const Knob&) const = default;
    };

    struct Key
    {
        juce::Rectangle<float> box;
        juce::Rectangle<float> label;
        juce::String text;
        bool shown = false;     // true for every key built by markingsFor
        bool wordOnKey = false; // the word is written on the key itself

        bool operator== (const Key&) const = default;
    };

    struct Label
    {
        juce::Rectangle<float> box;
        juce::String text;

        bool operator== (const Label&) const = default;
    };

    std::vector<Knob> knobs;       // one legend per tone knob shown
    float toneScale = 1.0f;        // scale of the tone-knob row
    float markHeight = 16.0f;      // text height of the labels
    std::vector<Key> keys;         // the filter keys first, then one per switch key shown
    std::vector<Label> labels;     // group labels over runs of switch keys
    int deviceKeyStart = 2;        // index in keys of the first switch key
    juce::Rectangle<float> keyBar; // bar behind the switch keys; empty for none
    float keyScale = 1.0f;         // scale of the switch-key row

    bool operator== (const Markings&) const = default;
};
} // namespace kestruneamp::face
