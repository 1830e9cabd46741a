#pragma once

#include "kit/FolderEntries.h"

#include <juce_core/juce_core.h>

// Bringing captured devices into the product's user Devices folder: single capture files, zipped
// rig packs (".kestrunerig.zip") and rig folders (a folder holding "rig.json"). A rig pack that the
// factory data already ships for the product is refused by name; a new version of a rig the user
// already has replaces the older copy under its name. No editor code: the device list calls it and
// shows the result. Message thread (copies and trash run synchronously).
namespace kestruneamp
{
// A folder holding a file "rig.json" directly, or an existing file with the extension nam or vorm
// or a name ending in ".kestrunerig.zip" (any case). A plain zip is not.
bool isDeviceImportable (const juce::File& path);

// The trimmed rig id of a zipped rig pack or a rig folder; empty for anything else, and for a pack
// whose "rig.json" is missing or not a rig description.
juce::String rigIdOf (const juce::File& path);

// The direct children of the folder that are zipped rig packs or rig folders with this rig id, in
// the folder's listing order.
juce::Array<juce::File> packsWithRigId (const juce::File& folder, const juce::String& rigId);

struct DeviceImport
{
    bool changed = false;      // at least one path counts as imported
    juce::StringArray refused; // the factory names of the refused rig packs, in order
};

// Imports the paths, in order, into the product's user Devices folder (created when missing).
// Paths that are not importable and copies that fail are skipped without a word.
DeviceImport importDevices (const juce::Array<juce::File>& paths, const juce::String& productName);

// The status line for the refused names: empty for none, "<name> already ships with KestruneAmp -
// not added" for one, the names joined by ", " with "already ship" for several.
juce::String refusalText (const juce::StringArray& refused);
} // namespace kestruneamp
