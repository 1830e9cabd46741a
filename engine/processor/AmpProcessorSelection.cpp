// The device and cabinet selection services the constructor and the editors call, and the
// envelope filter's settings for its curve view.
#include "AmpProcessor.h"

#include "CabinetSeams.h"
#include "SavedState.h"
#include "chain/EnvelopeFilterRefresh.h"

#include <cmath>

namespace kestruneamp
{
namespace
{
const juce::Identifier deviceKey ("preamp_device_dev");

// v rounded to the nearest whole number, halves to even; nothing for a value that is not finite.
std::optional<std::int32_t> rounded (float v)
{
    if (! std::isfinite (v) || std::fabs (v) > 1.0e9f)
        return std::nullopt;
    return static_cast<std::int32_t> (std::nearbyint (v));
}

float rawValue (const std::atomic<float>* value, float fallback)
{
    return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
}
} // namespace

// Keeps the selected device by its key when its place in the list moved, and keeps the device
// parameter and the remembered device in the state in step with it.
void AmpProcessor::rescanDevices()
{
    auto* parameter = parameters.getParameter ("preamp_device");
    const auto v = rounded (rawValue (parameters.getRawParameterValue ("preamp_device"), 0.0f));

    deviceChoice.devices = device::DeviceLibrary::scan (getName(), static_cast<device::DeviceLibrary::Slot> (deviceChoice.slot), true);

    const auto kept = deviceChoice.indexOfKey (deviceChoice.selectedKey);
    deviceChoice.select (kept >= 0 ? kept : v.value_or (0));

    const bool moveParameter = kept >= 0 && kept != v && kept <= 127 && parameter != nullptr;
    const bool remember = ! parameters.state.hasProperty (deviceKey) && deviceChoice.selectedKey.isNotEmpty();

    if (moveParameter || remember)
    {
        workspace.beginChange();
        if (moveParameter)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (kept)));
        if (remember)
            rememberDeviceSelection (0);
        workspace.endChange();
    }

    const auto stored = parameters.state.getProperty (deviceKey).toString();
    if (stored.isNotEmpty() && stored != deviceChoice.selectedKey && deviceChoice.indexOfKey (stored) >= 0)
        armDeviceRestore();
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
