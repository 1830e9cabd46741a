#pragma once

#include "cabir/EmbeddedIrs.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

// What a restore does to trees from older versions before it applies them, on the message
// thread. Both rules walk every tree, so a whole workspace, a single state and a preset are
// brought up to date alike.
namespace kestruneamp::migration
{
// Parameter states that still carry the edition's legacy property (a level offset v, in dB) get
// in_trim and gate_threshold moved down by v (within -24..24 and -80..-10) and lose the property.
// Does nothing without a legacy property name.
void migrateLegacyState (juce::ValueTree& tree, const char* legacyProperty);

// Adds delta to the "value" of the node's first child whose "id" is id, within low..high, in
// single precision; does nothing when there is no such child.
void offsetParamValue (juce::ValueTree& node, const juce::String& id, float delta, float low, float high);

// What the cabinet defaults need of the edition.
struct CabDefaults
{
    bool consoleEdition = false;                  // the edition has an engine and channel records
    std::function<juce::MemoryBlock()> defaultIr; // the bytes of the factory cabinet the states move to
    EmbeddedIrs* table = nullptr;
};

// States made while another factory cabinet was the opening one ("cab_opening", or "DARK MATTER"
// for states from before it was written) move from that cabinet to "RED GIANT" (row 29), and
// every state is marked with the current opening cabinet.
void applyCabDefaults (juce::ValueTree& tree, const CabDefaults& edition);
} // namespace kestruneamp::migration
