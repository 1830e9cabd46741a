#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// What the parameter layouts and the processor's constructor read of the devices a product can
// play: a device's names, its id and, per rig unit, the tone sections and controls that give the
// amp block's selector and position defaults.
//
// Seam: the device library (kestruneamp::device::DeviceLibrary with its rig records) is built by
// the device-library issue. Until then this listing is empty unless a scanner is installed; the
// device library installs its scan here (or replaces these views by its own records).
namespace kestruneamp::device
{
struct ControlView
{
    std::int32_t role = 4;          // 0 channel, 1 gain, 2 boost, 3 topology, 4 any other
    juce::StringArray values;       // the control's settings as text
    juce::String defaultValue;      // the text of the setting the control takes by default
};

struct SectionView
{
    struct Position
    {
        juce::String name;
        bool measured = false;      // the position carries a non-empty measured grid
    };

    std::int32_t sweep = 0;         // above 0 when the settings are numbered steps
    juce::String reference;
    juce::String defaultSetting;
    std::vector<Position> positions;
};

struct RigUnitView
{
    static constexpr std::int32_t neuralCapture = 0;

    std::int32_t kind = 3;
    std::vector<SectionView> sections;  // the unit's tone sections, in rig order
    std::vector<ControlView> controls;  // the unit's controls, in rig order
};

struct DeviceView
{
    juce::String model;             // may be empty
    juce::String alias;
    juce::String id;
    std::vector<RigUnitView> chain; // rig units in rig order

    // The device's display name: its model text, or its alias when that is empty.
    const juce::String& displayName() const noexcept { return model.isNotEmpty() ? model : alias; }
};

// The devices a product can play, in device-number order. Slot 2 keeps every slot; merge joins
// devices that share an id. Message thread.
using DeviceScanner = std::function<std::vector<DeviceView> (const juce::String& productName, std::int32_t slot, bool merge)>;

std::vector<DeviceView> scanDevices (const juce::String& productName, std::int32_t slot, bool merge);

// Installs the scan (an empty function restores the empty listing); returns the previous one.
DeviceScanner installDeviceScanner (DeviceScanner scanner);
} // namespace kestruneamp::device
