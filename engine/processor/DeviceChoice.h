#pragma once

#include "capture/DeviceLibrary.h"

#include <cstdint>

namespace kestruneamp
{
// The amp block's device list and the device selected in it, as the captured block keeps them.
// A device is remembered by its key, its display name, because its place in the list moves when
// devices are added or removed.
//
// Seam: the captured-block issue moves this into kestruneamp::core::CapturedBlock, whose select
// also loads the device into the rig player. Message thread.
struct DeviceChoice
{
    juce::Array<device::DeviceLibrary::Pack> devices;
    std::int32_t slot = device::DeviceLibrary::unspecified; // the amp block's device slot
    std::int32_t selectedIndex = -1;                         // the index asked for last
    juce::String selectedKey;                                // empty when no device is selected

    // Selects the device at index; the first device for an index past either end; none when the
    // list is empty.
    void select (std::int32_t index);

    // The index of the first device whose key is key, or -1 (also for an empty key).
    std::int32_t indexOfKey (const juce::String& key) const;

    static juce::String keyOf (const device::DeviceLibrary::Pack& pack) { return pack.displayName(); }
};
} // namespace kestruneamp
