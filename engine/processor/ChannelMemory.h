#pragma once

#include "capture/DeviceLibrary.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

// The amp block's device switch with its channel memory: per device, the amp settings the user
// last had on it, and which channel of a family was left last, kept in the parameter state's
// "AmpChannels" child so that they travel with saved states and presets. Used by the device menu
// and channel lever of edition A and by the console editors. Message thread only.
namespace kestruneamp
{
class AmpProcessor;

// The device that "preamp_device" selects: its value rounded, 0 when that is outside the device
// list, -1 when the list is empty.
int currentDeviceIndex (const AmpProcessor& processor);

// The first menu item whose devices hold index: each folder's own items in order, then its
// subfolders by the same rule; null when none does.
const device::DeviceLibrary::Item* findItem (const std::vector<device::DeviceLibrary::Folder>& folders, int index);
// The first item of the whole menu tree that holds index: factory items, user items, then the
// folders depth first; null when none does.
const device::DeviceLibrary::Item* findMenuItem (const device::DeviceLibrary::Tree& tree, int index);

// How channel memory knows a device: its id, else "name:" and its display name.
juce::String channelKey (const device::DeviceLibrary::Pack& device);

// The parameters a channel remembers: gain, smoothing, boost, the six measurements, the two
// selectors, then every "preamp_eq_" parameter in the processor's order.
juce::StringArray channelParameterIds (const AmpProcessor& processor);

// The "Channel" child of channels whose "id" is key; with create, a missing one is appended (no
// undo step), else an invalid tree is returned.
juce::ValueTree channelChild (juce::ValueTree channels, const juce::String& key, bool create);

// Sets a parameter to a value in its own range as one gesture, telling the host, unless the
// normalised value is already nearly equal. Nothing for an unknown id or a non-finite value.
void setParameterValue (AmpProcessor& processor, const juce::String& id, float value);

// The device to open for a menu item: the channel left last (largest turn), else the item's
// first device (or its power-amp channel "ir-x-ch2-poweramp-67e9" when it holds that one); -1 for
// an item without devices in the list.
int rememberedChannel (const AmpProcessor& processor, const device::DeviceLibrary::Item& item);

// Switches the amp block to another device as one user edit: the outgoing device's settings are
// stored under a new turn, the device is selected, and the incoming one gets back what it had when
// last left (or its default positions and no boost when never left). False, with nothing changed,
// for an index outside the list or the current device.
bool selectDeviceChannel (AmpProcessor& processor, int device);
} // namespace kestruneamp
