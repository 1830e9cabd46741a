#pragma once

#include "chrome/PresetFolder.h"

#include <juce_data_structures/juce_data_structures.h>

namespace kestruneamp
{
class AmpProcessor;
}

namespace kestruneamp::channels
{
class Channels;

// The channel presets of a console edition: whole sounds (every parameter, the line-up node with
// the current channel and every channel's memory, the user impulse responses in use) saved as
// files in the product's preset folder under an extension of the product's own, so each edition
// lists only its own. The current preset's name and the fingerprint of its sound live in the
// line-up node ("preset", "presetSound"), so they follow the host's save and restore, registers
// and undo; a sound counts as changed when its fingerprint no longer matches. Holds no state of
// its own; the console keeps one for its preset menu and legend. Message thread.
class Presets
{
public:
    // What a load did: the preset became the live state; the workspace was busy with another
    // operation, so nothing was stored or remembered; or the file is missing, unreadable, not a
    // state or another chain's (the menu says "Not loaded").
    enum class Loaded
    {
        loaded,
        busy,
        refused
    };

    Presets (AmpProcessor& processor, Channels& channels);

    // The product's preset folder; its files end in "." and the product name in lower case.
    PresetFolder location() const;
    // The name is not empty and its file exists and is not a folder.
    bool exists (const juce::String& name) const;

    // The fingerprint of the current sound: the framework's 64-bit text hash of the state written
    // as a preset, without what makes no different sound (input trim, smoothing, device index,
    // channel parameter, preset properties) and with the channel state in one normalised form.
    juce::String sound() const;
    // A preset is current and the sound no longer matches its fingerprint.
    bool isChanged() const;
    // The current preset's name; empty for none.
    juce::String currentName() const;

    // Makes the name the current preset with the present sound's fingerprint (empty for an empty
    // name), as one silent workspace change; nothing without a line-up node.
    void remember (const juce::String& name);
    // Writes the present sound under the name as the current preset. False, with the current
    // preset as it was, for a name that gives no file name and for a failed write.
    bool save (const juce::String& name);
    // Gives the current preset's file and name the new name; false, with nothing changed, for an
    // empty, unusable or unchanged name, a current preset without its file, a name whose file
    // exists and a failed move.
    bool rename (const juce::String& newName);
    // Resets the sound (every parameter but the input trim, no line-up node) as one undo step
    // "Init"; the engine's next tick starts the default channel afresh, with no current preset.
    void init();
    // Reads the preset's file and makes it the live state as one undo step "Load <name>",
    // keeping the present input trim and smoothing, then remembers it.
    Loaded load (const juce::String& name);

    // Sets the "value" of the tree's first child whose "id" is the id; nothing when there is none.
    static void setParamValue (juce::ValueTree& tree, const juce::String& id, float value);

    AmpProcessor* const processor;
    Channels* const channels;

private:
    void storeLive (const juce::ValueTree& tree, const juce::String& label);
};
} // namespace kestruneamp::channels
