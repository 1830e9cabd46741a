// The device and cabinet selection services the constructor and the editors call, the device
// selection kept by name in the state and restored after a load, and the envelope filter's
// settings for its curve view.
#include "AmpProcessor.h"

#include "CabinetSeams.h"
#include "SavedState.h"
#include "chain/EnvelopeFilterRefresh.h"
#include "chain/Rounding.h"

namespace kestruneamp
{
void AmpProcessor::rescanDevices()
{
    if (devices.rescan (getName()))
        armDeviceRestore();
}

bool AmpProcessor::rememberDeviceSelection (bool force)
{
    return devices.rememberDeviceSelection (force);
}

void AmpProcessor::rememberMeasurementPosition (int section)
{
    devices.rememberMeasurementPosition (section);
}

void AmpProcessor::restoreDeviceSelection()
{
    devices.restoreDeviceSelection();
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
