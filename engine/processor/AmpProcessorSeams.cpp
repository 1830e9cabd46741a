// The processor's steps that belong to subsystems built by later issues. Each function below is a
// seam: it does the least that keeps the processor whole until its issue lands, and that issue
// replaces it (and removes it from this file):
//   - the cached state blob, get/set state, the device-restore arming, rescanDevices and
//     selectDrawnCab: the saved-state issue;
//   - the captured block: remembering, restoring and storing the device selection (its part of
//     the selection sync is marked in AmpProcessorPrepare.cpp): the captured-block issue;
//   - the cabinet-IR restore: the cabinet issue;
//   - the tuner strings and the tuner analysis: the tuner issue.
#include "AmpProcessor.h"

namespace kestruneamp
{
void AmpProcessor::setUpChainStages()
{
    // Seam: the tuner analysis gets its six strings (MIDI notes 40 to 64 at 440 Hz) here from the
    // tuner issue.
}

void AmpProcessor::rescanDevices()
{
    // Seam (saved-state and captured-block issues): the list goes into the captured block, which
    // re-selects its device.
    devices = device::scanDevices (getName(), 2, true);
}

void AmpProcessor::rememberDeviceSelection (int) {}  // seam: captured-block issue
void AmpProcessor::restoreDeviceSelection() {}       // seam: captured-block issue
void AmpProcessor::runTunerAnalysis() {}             // seam: tuner issue
void AmpProcessor::storeDeviceSelection() {}         // seam: saved-state issue

bool AmpProcessor::selectDrawnCab (juce::ValueTree&)
{
    return false; // seam (saved-state and cabinet issues): no drawn cabinet is applied yet
}

void AmpProcessor::restoreCabIrSelection (juce::ValueTree&) {} // seam: cabinet issue

void AmpProcessor::armDeviceRestore()
{
    // Seam (saved-state issue): the device restore countdown and the engine's resync.
    deviceRestoreTicks = 150;
    if (engine != nullptr)
        engine->resync();
}

void AmpProcessor::refreshStateBlob (bool force)
{
    // Seam (saved-state issue): the blob is the workspace tree, rebuilt when forced or changed.
    if (! force && ! stateDirty.load())
        return;

    juce::MemoryBlock blob;
    if (auto xml = workspace.toTree().createXml())
        copyXmlToBinary (*xml, blob);

    const std::lock_guard<std::recursive_mutex> guard (blobMutex);
    std::swap (stateBlob, blob);
    stateDirty.exchange (false);
}

void AmpProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // Seam (saved-state issue).
    if (juce::MessageManager::existsAndIsCurrentThread())
        refreshStateBlob (true);

    const std::lock_guard<std::recursive_mutex> guard (blobMutex);
    destination = stateBlob;
}

void AmpProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Seam (saved-state issue): a workspace tree is restored on the message thread.
    stateWasLoaded = true;
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;

    auto apply = [weak = juce::WeakReference<AmpProcessor> (this), tree = juce::ValueTree::fromXml (*xml)]
    {
        if (auto* processor = weak.get())
        {
            processor->workspace.restore (tree);
            processor->refreshStateBlob (true);
        }
    };

    if (juce::MessageManager::existsAndIsCurrentThread())
        apply();
    else
        juce::MessageManager::callAsync (std::move (apply));
}
} // namespace kestruneamp
