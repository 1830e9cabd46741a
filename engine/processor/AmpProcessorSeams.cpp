// The processor's steps that belong to subsystems built by later issues. Each function below is a
// seam: it does the least that keeps the processor whole until its issue lands, and that issue
// replaces it (and removes it from this file):
//   - audio entry, preparation and the render chain (prepareToPlay, processBlock, the chain's
//     refresh of delay tempo and reverb type): the render-chain issue;
//   - delay, reverb and their tails: the chain-stages issue (delay, reverb, tail runner);
//   - the captured block: remembering the device selection and its measurement positions by
//     name, re-applying them in the device-restore window, and the selection sync: the
//     captured-block issue;
//   - the cabinet stage, its response length and the cabinet-IR restore: the cabinet issue;
//   - the tuner ring, the tuner strings and the tuner analysis: the render-chain and tuner issues.
#include "AmpProcessor.h"

#include <cmath>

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

bool AmpProcessor::rememberDeviceSelection (int)
{
    // Seam (captured-block issue): until the captured block lands the device is remembered by its
    // key alone; the measurement positions' names are left as they are.
    auto* device = parameters.getRawParameterValue ("preamp_device");
    if (device == nullptr || ! std::isfinite (device->load())
        || std::nearbyint (device->load()) != static_cast<float> (deviceChoice.selectedIndex))
        return false;

    if (deviceChoice.selectedKey.isNotEmpty())
        parameters.state.setProperty ("preamp_device_dev", deviceChoice.selectedKey, nullptr);
    else
        parameters.state.removeProperty ("preamp_device_dev", nullptr);

    knownDeviceValue = device->load();
    for (int i = 0; i < 6; ++i)
        rememberMeasurementPosition (i);
    return true;
}

void AmpProcessor::rememberMeasurementPosition (int index)
{
    // Seam (captured-block issue): the position's name is written here too.
    if (auto* position = parameters.getRawParameterValue ("preamp_meas" + juce::String (index + 1)))
        knownPositions[static_cast<size_t> (index)] = position->load();
}

void AmpProcessor::restoreDeviceSelection()
{
    // Seam (captured-block issue): the window counts down; re-applying the stored device and
    // positions within it comes with the captured block.
    if (deviceRestoreTicks > 0)
        --deviceRestoreTicks;
}

void AmpProcessor::syncSelections() {}               // seam: captured-block issue
void AmpProcessor::runTunerAnalysis() {}             // seam: tuner issue

void AmpProcessor::restoreCabIrSelection (juce::ValueTree&) {} // seam: cabinet issue
} // namespace kestruneamp
