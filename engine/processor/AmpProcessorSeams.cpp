// The processor's steps that belong to subsystems built by later issues. Each function below is a
// seam: it does the least that keeps the processor whole until its issue lands, and that issue
// replaces it (and removes it from this file):
//   - audio entry, preparation and the render chain (prepareToPlay, processBlock, the chain's
//     refresh of delay tempo and reverb type): the render-chain issue;
//   - delay, reverb and their tails: the chain-stages issue (delay, reverb, tail runner);
//   - the cached state blob, get/set state, the device-restore arming, rescanDevices and
//     selectDrawnCab: the saved-state issue;
//   - the captured block: remembering, restoring, storing and syncing the device selection: the
//     captured-block issue;
//   - the cabinet stage, its response length and the cabinet-IR restore: the cabinet issue;
//   - the tuner ring, the tuner strings and the tuner analysis: the render-chain and tuner issues.
#include "AmpProcessor.h"

namespace kestruneamp
{
void AmpProcessor::setUpChainStages()
{
    // Seam: the delay (350 ms, feedback 0.35, one full tap), the reverb, the tuner's strings and
    // the tuner ring are set up here by the chain-stage, render-chain and tuner issues.
}

void AmpProcessor::prepareToPlay (double sampleRate, int)
{
    // Seam (render-chain issue): the stages are prepared here. The demo loop restarts at the
    // host's rate.
    const juce::SpinLock::ScopedLockType guard (demoRiffLock);
    demoRiffHostRate = sampleRate;
    demoRiffPosition = 0.0;
}

void AmpProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Seam (render-chain issue): until the chain lands the block passes through untouched, with
    // the parameter guard applied as the chain will apply it.
    juce::ScopedNoDenormals noDenormals;
    applyNonFiniteGuards (nonFiniteGuards);

    for (int channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

float AmpProcessor::delayTailSeconds() const { return 0.0f; }  // seam: the delay's tail
float AmpProcessor::reverbTailSeconds() const { return 0.0f; } // seam: the reverb's tail
float AmpProcessor::cabIrSeconds() const { return 0.0f; }      // seam: the cabinet response's length

void AmpProcessor::refreshDelayTempo() {}   // seam: render-chain issue
void AmpProcessor::refreshReverbType() {}   // seam: render-chain issue

void AmpProcessor::rescanDevices()
{
    // Seam (saved-state and captured-block issues): the list goes into the captured block, which
    // re-selects its device.
    devices = device::scanDevices (getName(), 2, true);
}

void AmpProcessor::rememberDeviceSelection (int) {}  // seam: captured-block issue
void AmpProcessor::restoreDeviceSelection() {}       // seam: captured-block issue
void AmpProcessor::syncSelections() {}               // seam: captured-block issue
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
