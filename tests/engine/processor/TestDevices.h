#pragma once

#include "processor/DeviceListing.h"

#include <vector>

namespace kestrune::testing
{
// Installs a device listing for the life of the object: every product then sees these devices, as
// if the device library had found them.
class ScopedDevices
{
public:
    explicit ScopedDevices (std::vector<kestruneamp::device::DeviceView> devices)
        : previous (kestruneamp::device::installDeviceScanner (
              [devices] (const juce::String&, std::int32_t, bool) { return devices; }))
    {
    }

    ~ScopedDevices() { kestruneamp::device::installDeviceScanner (previous); }

    ScopedDevices (const ScopedDevices&) = delete;
    ScopedDevices& operator= (const ScopedDevices&) = delete;

private:
    kestruneamp::device::DeviceScanner previous;
};

// A device with one neural unit whose first tone section sits at the given numbered setting.
inline kestruneamp::device::DeviceView deviceAt (const char* model, const char* id, const char* setting, const char* alias = "")
{
    kestruneamp::device::SectionView section;
    section.sweep = 10;
    section.defaultSetting = setting;

    kestruneamp::device::RigUnitView unit;
    unit.kind = kestruneamp::device::RigUnitView::neuralCapture;
    unit.sections = { section };

    return { model, alias, id, { unit } };
}
} // namespace kestrune::testing
