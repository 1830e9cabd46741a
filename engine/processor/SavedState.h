#pragma once

#include "Product.h"
#include "cabir/EmbeddedIrs.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <optional>

// The rules of the saved-state tree that need no processor: its tags, the impulse-response files
// embedded in it, which trees a restore accepts and what a preset leaves out. The tree: root
// "Workspace" with "schema", "count", "active", "product", "chain" and "input", and the children
// "Live" (the live parameter state), "Snaps" (one "Snap" per slot) and, when any file is
// embedded, "EmbeddedIRs" (one "IR" per file, its bytes in "data"). A preset is a bare parameter
// state tree ("state") with the same tags and files. Message thread.
namespace kestruneamp::savedstate
{
// The type of the processor's parameter state tree, and of the saved workspace and its live state.
inline const juce::Identifier stateType { "state" };
inline const juce::Identifier workspaceType { "Workspace" };
inline const juce::Identifier liveType { "Live" };
inline const juce::Identifier bypassKey { "bypass" }; // on the "Workspace" of an LV2 plug-in's blob, while on

// Properties of a parameter state tree that several rules read: the user impulse response in use
// (its content key, display name and origin), and a parameter child's "id" and "value".
inline const juce::Identifier userIrKey { "cab_ir_user" };
inline const juce::Identifier irNameKey { "cab_ir_name" };
inline const juce::Identifier irFromKey { "cab_ir_from" };
inline const juce::Identifier idKey { "id" };
inline const juce::Identifier valueKey { "value" };

// A property as a whole number, read from text as the framework reads it (white space, a sign,
// decimal digits; wrapping modulo 2^32) but without its signed overflow on extreme texts that
// come from outside. A number is truncated toward zero and limited to the int range; anything
// that is not a number reads 0.
int wholeNumber (const juce::var& value);

// A property as a flag, read as the framework reads a bool (a number other than 0, a text of such a
// number, "true" or "yes") but with a text's number read by wholeNumber.
bool flag (const juce::var& value);

// Calls visit for every "state" tree of tree (tree itself included), depth first; the children
// of a "state" tree are not visited.
void forEachState (juce::ValueTree tree, const std::function<void (juce::ValueTree&)>& visit);

// Calls visit for every tree of tree, each before its children.
void forEachTree (juce::ValueTree tree, const std::function<void (juce::ValueTree&)>& visit);

// The first child whose "id" is id (a "PARAM" child of a state tree), or an invalid tree.
juce::ValueTree parameterChild (const juce::ValueTree& state, const juce::String& id);

// Writes "product" (the edition's name) and "chain" ("bass" or "guitar") on the root.
void tagProduct (juce::ValueTree& tree, const Product& product);
void stripProductTags (juce::ValueTree& tree);

// Whether the tree was made for this product's chain: a tree without "chain" is a guitar tree.
bool chainMatches (const juce::ValueTree& tree, const Product& product);

// A "Workspace" whose "Live" holds a parameter state first, or a bare parameter state.
bool isRestorable (const juce::ValueTree& tree);

// The input mode the root's "input" names ("left", "right", "both"); nothing for other text.
std::optional<std::int32_t> inputModeOf (const juce::ValueTree& tree);
juce::String inputTag (std::int32_t mode); // empty for a mode outside 0..2

// Appends "EmbeddedIRs" with the bytes of every user impulse response the tree's state trees
// name in "cab_ir_user", each once; nothing when none of them is in the table.
void embedIrs (juce::ValueTree& tree, const EmbeddedIrs& table);

// Enters the bytes of every "EmbeddedIRs" child of the root into the table and removes those
// children. Data that is not a block of 1 byte to 8 MiB is dropped.
void restoreEmbeddedIrs (juce::ValueTree& tree, EmbeddedIrs& table);

// Removes what only makes sense on this machine from a parameter state tree: the device id, its
// six measurement positions and the three user impulse-response properties.
void stripMachineProperties (juce::ValueTree& state);
} // namespace kestruneamp::savedstate
