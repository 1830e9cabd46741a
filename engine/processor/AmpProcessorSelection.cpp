// The device and cabinet selection services the constructor and the editors call, the device
// selection kept by name in the state and restored after a load, and the envelope filter's
// settings for its curve view.
#include "AmpProcessor.h"

#include "CabinetSeams.h"
#include "SavedState.h"
#include "chain/EnvelopeFilterRefresh.h"
#include "chain/FloatTolerance.h"
#include "chain/Rounding.h"

#include <cmath>
#include <utility>
#include <vector>

namespace kestruneamp
{
namespace
{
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

// Keeps the selected device by its key when its place in the list moved, and keeps the device
// parameter and the remembered device in the state in step with it.
void AmpProcessor::rescanDevices()
{
    auto* parameter = parameters.getParameter ("preamp_device");
    const auto v = rounded (rawValue (parameters.getRawParameterValue ("preamp_device"), 0.0f));

    captured.setDevices (device::DeviceLibrary::scan (getName(), captured.slot(), true));

    const auto kept = indexOfDevice (captured.devices(), captured.selectedId());
    captured.select (kept >= 0 ? kept : v.value_or (0));

    const bool moveParameter = kept >= 0 && kept != v && kept <= 127 && parameter != nullptr;
    const bool remember = ! parameters.state.hasProperty (deviceKey) && captured.selectedId().isNotEmpty();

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
    if (stored.isNotEmpty() && stored != captured.selectedId() && indexOfDevice (captured.devices(), stored) >= 0)
        armDeviceRestore();
}

bool AmpProcessor::rememberDeviceSelection (bool force)
{
    const auto v = rawValue (parameters.getRawParameterValue ("preamp_device"), 0.0f);
    if (rounded (v) != std::optional<std::int32_t> (captured.selectedIndex()))
        return false;

    if (captured.selectedId().isNotEmpty())
        parameters.state.setProperty (deviceKey, captured.selectedId(), nullptr);
    else
        parameters.state.removeProperty (deviceKey, nullptr);
    knownDeviceValue = v;

    for (int n = 1; n <= 6; ++n)
    {
        const auto m = rawValue (parameters.getRawParameterValue (measurementId (n)), 0.0f);
        if (force)
            parameters.state.removeProperty (positionKey (n), nullptr);
        const auto name = captured.measurementPositionName (n - 1, m);
        if (name.isNotEmpty())
            parameters.state.setProperty (positionKey (n), name, nullptr);
        else if (! force)
            parameters.state.removeProperty (positionKey (n), nullptr);
        knownPositions[static_cast<std::size_t> (n - 1)] = m;
    }
    return true;
}

void AmpProcessor::rememberMeasurementPosition (int section)
{
    const auto m = rawValue (parameters.getRawParameterValue (measurementId (section + 1)), 0.0f);
    const auto name = captured.measurementPositionName (section, m);
    if (name.isNotEmpty())
        parameters.state.setProperty (positionKey (section + 1), name, nullptr);
    else
        parameters.state.removeProperty (positionKey (section + 1), nullptr);
    knownPositions[static_cast<std::size_t> (section)] = m;
}

// The library may list the restored device elsewhere, and its unit may load only later: each
// tick of the window looks again, until the device and every stored position are back.
void AmpProcessor::restoreDeviceSelection()
{
    if (deviceRestoreTicks <= 0)
        return;
    --deviceRestoreTicks;

    const auto stored = parameters.state.getProperty (deviceKey).toString();
    std::vector<std::pair<juce::RangedAudioParameter*, float>> changes;
    bool deviceDone = false, retry = false;
    auto* device = parameters.getParameter ("preamp_device");

    if (stored.isEmpty())
    {
        deviceDone = true;
    }
    else if (device != nullptr && valuesDiffer (device->getValue(), restoreDeviceValue))
    {
        // Moved since the load: the user's new device is the one to keep.
        if (rememberDeviceSelection (true))
        {
            restoreDeviceValue = device->getValue();
            deviceDone = true;
        }
    }
    else if (const auto k = indexOfDevice (captured.devices(), stored); k >= 0)
    {
        if (device != nullptr)
        {
            const float target = device->convertTo0to1 (static_cast<float> (k));
            if (valuesDiffer (device->getValue(), target))
            {
                changes.emplace_back (device, target);
                restoreDeviceValue = target;
            }
        }
        deviceDone = stored == captured.selectedId();
    }

    if (deviceDone)
    {
        const auto sections = captured.player().allSections();
        for (int n = 1; n <= 6; ++n)
        {
            const auto name = parameters.state.getProperty (positionKey (n)).toString();
            auto* m = parameters.getParameter (measurementId (n));
            if (name.isEmpty() || m == nullptr)
                continue;
            auto& restored = restorePositions[static_cast<std::size_t> (n - 1)];
            if (valuesDiffer (m->getValue(), restored))
            {
                rememberMeasurementPosition (n - 1);
                restored = m->getValue();
                continue;
            }
            const float value = m->convertFrom0to1 (m->getValue());
            if (captured.player().appliedUnit().active && captured.measurementPositionName (n - 1, value) == name)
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
            else if (! captured.player().appliedUnit().active)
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
        deviceRestoreTicks = 0;
}

bool AmpProcessor::selectDrawnCab (juce::ValueTree& tree)
{
    if (product->defaultCabinet == nullptr || ! tree.isValid() || ! tree.hasType (savedstate::stateType))
        return false;

    const auto text = product->defaultCabinet();
    const auto box = cabinetseam::drawnCabBox (text);
    if (! box)
        return false;

    tree.removeProperty (savedstate::userIrKey, nullptr);
    tree.removeProperty (savedstate::irNameKey, nullptr);
    tree.removeProperty (savedstate::irFromKey, nullptr);
    tree.setProperty (savedstate::irNameKey, *box, nullptr);
    tree.setProperty (savedstate::irFromKey, text, nullptr);

    if (! cabinetseam::adoptCachedDrawnCab (*this, tree, text))
        cabinetseam::requestDrawnOnce (*this, text);

    return true;
}

EnvelopeFilter::Settings AmpProcessor::envelopeFilterSettings (EnvelopeFilter::Settings base) const
{
    return kestruneamp::envelopeFilterSettings (chain.envelopeFilterParameters(), base);
}

void AmpProcessor::setCabIrProperties (juce::ValueTree& tree, const juce::File& file, const juce::File& folder,
                                       const juce::String& key)
{
    tree.setProperty (savedstate::irNameKey, file.getFileNameWithoutExtension(), nullptr);
    tree.setProperty (savedstate::irFromKey, file.getRelativePathFrom (folder).replaceCharacter ('\\', '/'), nullptr);
    tree.setProperty (savedstate::userIrKey, key, nullptr);
}
} // namespace kestruneamp
