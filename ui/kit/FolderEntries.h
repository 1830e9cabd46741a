#pragma once

#include <juce_core/juce_core.h>

// What the editors' file lists (the faceplate's impulse-response tree and device list, the
// console's cabinet files) need to judge and rename entries inside a folder of the user's. Any
// thread (they only touch the file system).
namespace kestruneamp
{
// Whether the entry (a link itself, not its target) lies inside the folder at any depth, both
// taken with their links resolved and compared exactly; the folder itself is not inside.
bool liesInside (const juce::File& entry, const juce::File& folder);

// Whether anything sits at the path, a dangling link included.
bool entryExists (const juce::File& path);

// A name the user typed, trimmed and made legal; empty when nothing is left or when it is ".",
// ".." or begins with "." (it would name a parent or an entry the scans hide).
juce::String typedName (const juce::String& text);

// Renames the entry within its own folder to the typed name; a file keeps its extension. False
// when the entry is missing, is the root or lies outside it, the name is empty or hidden, or an
// entry of that name exists; true when the entry now carries the name (already so included).
bool moveInto (const juce::File& root, const juce::File& entry, const juce::String& text);
} // namespace kestruneamp
