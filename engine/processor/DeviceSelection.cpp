#include "DeviceSelection.h"

#include "Workspace.h"
#include "capture/CapturedBlock.h"
#include "chain/FloatTolerance.h"
#include "chain/Rounding.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace kestruneamp
{
namespace
{
constexpr const char* defaultDeviceName = "Soldano X88-IR Crunch";
constexpr int restoreWindowTicks = 150; // five seconds of timer ticks

const juce::Identifier deviceKey ("preamp_device_dev");

juce::String measurementId (int n) { return "preamp_meas" + juce::String (n); }
juce::Identifier positionKey (int n) { return measurementId (n) + "_pos"; }

// v rounded to the nearest whole number, halves to even; nothing for a value that is not finite.
std::optional<std::int32_t> rounded (float v)
{
    if (! std::isfinite (v) || std::fabs (v) > 1.0e9f)
        return std::nullopt;
    return roundHalfEven (v);
}

float rawValue (const std::atomic<float>* value, float fallback)
{
    return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
}

// The framework's approximate equality: finite floats within the smallest normal float or one
// float epsilon of the larger magnitude; other values only when they compare equal.
bool approximatelyEqual (float a, float b)
{
    return ! valuesDiffer (a, b);
}

// The first device whose name (or alias, for a device without a name) is id; -1 for none or an
// empty id.
std::int32_t indexOfDevice (const juce::Array<device::DeviceLibrary::Pack>& devices, const juce::String& id)
{
    if (id.isEmpty())
        return -1;
    for (int i = 0; i < devices.size(); ++i)
        if (devices.getReference (i).displayName() == id)
            return i;
    return -1;
}
} // namespace

DeviceSelection::DeviceSelection (juce::AudioProcessorValueTreeState& parameterState, core::CapturedBlock& capturedBlock,
                                  Workspace& slots)
    : parameters (parameterState), block (capturedBlock), workspace (slots)
{
}

// Keeps the selected device by its key when its place in the list moved, and keeps the device
// parameter and the remembered device in the state in step with it.
bool DeviceSelection::rescan (const juce::String& productName)
{
    auto* parameter = parameters.getParameter ("preamp_device");
    const auto v = rounded (rawValue (parameters.getRawParameterValue ("preamp_device"), 0.0f));

    block.setDevices (device::DeviceLibrary::scan (productName, block.slot(), true));

    const auto kept = indexOfDevice (block.devices(), block.selectedId());
    block.select (kept >= 0 ? kept : v.value_or (0));

    const bool moveParameter = kept >= 0 && kept != v && kept <= 127 && parameter != nullptr;
    const bool remember = ! parameters.state.hasProperty (deviceKey) && block.selectedId().isNotEmpty();

    if (moveParameter || remember)
    {
        workspace.beginChange();
        if (moveParameter)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (kept)));
        if (remember)
            rememberDeviceSelection (false);
        workspace.endChange();
    }

    const auto stored = parameters.state.getProperty (deviceKey).toString();
    return stored.isNotEmpty() && stored != block.selectedId() && indexOfDevice (block.devices(), stored) >= 0;
}

void DeviceSelection::findDefaultDevice()
{
    const auto& devices = block.devices();
    const auto named = std::find_if (devices.begin(), devices.end(),
                                     [] (const auto& d) { return d.displayName() == defaultDeviceName; });
    defaultDevice = named != devices.end() ? static_cast<std::int32_t> (named - devices.begin()) : 0;
}

bool DeviceSelection::rememberDeviceSelection (bool force)
{
    const auto v = rawValue (parameters.getRawParameterValue ("preamp_device"), 0.0f);
    if (rounded (v) != std::optional<std::int32_t> (block.selectedIndex()))
        return false;

    if (block.selectedId().isNotEmpty())
        parameters.state.setProperty (deviceKey, block.selectedId(), nullptr);
    else
        parameters.state.removeProperty (deviceKey, nullptr);
    memory.knownDeviceValue = v;

    for (int n = 1; n <= 6; ++n)
    {
        const auto m = rawValue (parameters.getRawParameterValue (measurementId (n)), 0.0f);
        if (force)
            parameters.state.removeProperty (positionKey (n), nullptr);
        const auto name = block.measurementPositionName (n - 1, m);
        if (name.isNotEmpty())
            parameters.state.setProperty (positionKey (n), name, nullptr);
        else if (! force)
            parameters.state.removeProperty (positionKey (n), nullptr);
        memory.knownPositions[static_cast<std::size_t> (n - 1)] = m;
    }
    return true;
}

void DeviceSelection::rememberMeasurementPosition (int section)
{
    const auto m = rawValue (parameters.getRawParameterValue (measurementId (section + 1)), 0.0f);
    const auto name = block.measurementPositionName (section, m);
    if (name.isNotEmpty())
        parameters.state.setProperty (positionKey (section + 1), name, nullptr);
    else
        parameters.state.removeProperty (positionKey (section + 1), nullptr);
    memory.knownPositions[static_cast<std::size_t> (section)] = m;
}

void DeviceSelection::rememberMovedDevice()
{
    const auto v = rawValue (parameters.getRawParameterValue ("preamp_device"), 0.0f);
    if (! valuesDiffer (v, memory.knownDeviceValue))
        return;

    if (rememberDeviceSelection (true))
        if (auto* device = parameters.getParameter ("preamp_device"))
            memory.restoreDeviceValue = device->getValue();
}

// The library may list the restored device elsewhere, and its unit may load only later: each
// tick of the window looks again, until the device and every stored position are back.
void DeviceSelection::restoreDeviceSelection()
{
    if (memory.restoreTicks <= 0)
        return;
    --memory.restoreTicks;

    const auto stored = parameters.state.getProperty (deviceKey).toString();
    std::vector<std::pair<juce::RangedAudioParameter*, float>> changes;
    bool deviceDone = false, retry = false;
    auto* device = parameters.getParameter ("preamp_device");

    if (stored.isEmpty())
    {
        deviceDone = true;
    }
    else if (device != nullptr && valuesDiffer (device->getValue(), memory.restoreDeviceValue))
    {
        // Moved since the load: the user's new device is the one to keep.
        if (rememberDeviceSelection (true))
        {
            memory.restoreDeviceValue = device->getValue();
            deviceDone = true;
        }
    }
    else if (const auto k = indexOfDevice (block.devices(), stored); k >= 0)
    {
        if (device != nullptr)
        {
            const float target = device->convertTo0to1 (static_cast<float> (k));
            if (valuesDiffer (device->getValue(), target))
            {
                changes.emplace_back (device, target);
                memory.restoreDeviceValue = target;
            }
        }
        deviceDone = stored == block.selectedId();
    }

    if (deviceDone)
    {
        const auto sections = block.player().allSections();
        for (int n = 1; n <= 6; ++n)
        {
            const auto name = parameters.state.getProperty (positionKey (n)).toString();
            auto* m = parameters.getParameter (measurementId (n));
            if (name.isEmpty() || m == nullptr)
                continue;
            auto& restored = memory.restorePositions[static_cast<std::size_t> (n - 1)];
            if (valuesDiffer (m->getValue(), restored))
            {
                rememberMeasurementPosition (n - 1);
                restored = m->getValue();
                continue;
            }
            const float value = m->convertFrom0to1 (m->getValue());
            if (block.player().appliedUnit().active && block.measurementPositionName (n - 1, value) == name)
                continue;

            std::optional<float> target;
            if (static_cast<std::size_t> (n) <= sections.size())
            {
                const auto& section = sections[static_cast<std::size_t> (n - 1)];
                const auto& positions = section.positions;
                if (section.sweep < 1 && ! positions.empty())
                    for (std::size_t k = 0; k < positions.size() && ! target; ++k)
                        if (juce::String::fromUTF8 (positions[k].value.c_str()) == name)
                            target = positions.size() > 1 ? static_cast<float> (k) / static_cast<float> (positions.size() - 1) : 0.0f;
            }
            if (target)
            {
                if (valuesDiffer (m->getValue(), *target))
                {
                    changes.emplace_back (m, *target);
                    restored = m->convertTo0to1 (m->convertFrom0to1 (*target));
                }
            }
            else if (! block.player().appliedUnit().active)
            {
                retry = true;
            }
        }
    }

    if (! changes.empty())
    {
        workspace.beginChange();
        for (const auto& [parameter, value] : changes)
            parameter->setValueNotifyingHost (value);
        workspace.endChange();
    }
    if (deviceDone && ! retry)
        memory.restoreTicks = 0;
}

void DeviceSelection::storeDeviceSelection()
{
    auto* device = parameters.getRawParameterValue ("preamp_device");
    if (device == nullptr)
        return;

    const float value = device->load();
    std::array<float, 6> positions {};
    for (int n = 1; n <= 6; ++n)
        if (auto* position = parameters.getRawParameterValue (measurementId (n)))
            positions[static_cast<size_t> (n - 1)] = position->load();

    if (memory.restoreTicks > 0 || ! memory.known)
    {
        memory.knownDeviceValue = value;
        memory.knownPositions = positions;
    }
    else if (approximatelyEqual (value, memory.knownDeviceValue))
    {
        memory.knownDeviceValue = value;
        for (int i = 0; i < 6; ++i)
        {
            const auto index = static_cast<size_t> (i);
            if (approximatelyEqual (positions[index], memory.knownPositions[index]))
                memory.knownPositions[index] = positions[index];
            else
                rememberMeasurementPosition (i);
        }
    }
    else
    {
        rememberDeviceSelection (true);
    }

    memory.known = true;
}

void DeviceSelection::openRestoreWindow() noexcept
{
    memory.restoreTicks = restoreWindowTicks;
}

void DeviceSelection::recordRestoredValues()
{
    if (auto* device = parameters.getParameter ("preamp_device"))
    {
        memory.knownDeviceValue = parameters.getRawParameterValue ("preamp_device")->load();
        memory.restoreDeviceValue = device->getValue();
    }

    for (int n = 1; n <= 6; ++n)
    {
        if (auto* position = parameters.getRawParameterValue (measurementId (n)))
        {
            const auto index = static_cast<size_t> (n - 1);
            memory.knownPositions[index] = memory.restorePositions[index] = position->load();
        }
    }
}
} // namespace kestruneamp
