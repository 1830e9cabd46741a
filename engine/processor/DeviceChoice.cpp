#include "DeviceChoice.h"

namespace kestruneamp
{
void DeviceChoice::select (std::int32_t index)
{
    selectedIndex = index;

    if (devices.isEmpty())
    {
        selectedKey = {};
        return;
    }

    const bool inList = index >= 0 && index < devices.size();
    selectedKey = keyOf (devices.getReference (inList ? index : 0));
}

std::int32_t DeviceChoice::indexOfKey (const juce::String& key) const
{
    if (key.isEmpty())
        return -1;

    for (int i = 0; i < devices.size(); ++i)
        if (keyOf (devices.getReference (i)) == key)
            return i;

    return -1;
}
} // namespace kestruneamp
