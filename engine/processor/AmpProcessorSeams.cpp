// The processor's steps that belong to subsystems built by later issues. Each function below is a
// seam: it does the least that keeps the processor whole until its issue lands, and that issue
// replaces it (and removes it from this file):
//   - the captured block: remembering the device selection and its measurement positions by
//     name and re-applying them in the device-restore window (its part of the selection sync is
//     marked in AmpProcessorPrepare.cpp): the captured-block issue;
//   - the drawn cabinet: the cabinet synthesis issue (its seams are in CabinetSeams.cpp);
//   - the tuner strings and the tuner analysis: the tuner issue.
#include "AmpProcessor.h"

#include <cmath>

namespace kestruneamp
{
void AmpProcessor::setUpChainStages()
{
    // Seam: the tuner analysis gets its six strings (MIDI notes 40 to 64 at 440 Hz) here from the
    // tuner issue.
}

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

void AmpProcessor::runTunerAnalysis() {}             // seam: tuner issue
} // namespace kestruneamp
