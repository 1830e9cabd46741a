#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>

namespace kestruneamp
{
class Workspace;

namespace core
{
class CapturedBlock;
}

// The amp block's device selection as the processor keeps it: the device library rescanned into
// the captured block with the selected device kept by its key, the selected device and its six
// measurement positions remembered by name in the parameter state, and the window after a state
// load in which those names are turned back into parameter values (so that a saved state finds
// its device and positions again when the library lists them elsewhere). Also the index of the
// default device. Owned by the processor; message thread only.
class DeviceSelection
{
public:
    // What the selection remembers. The raw values of "preamp_device" and "preamp_meas1" ..
    // "preamp_meas6" when the selection was last remembered, and the normalised values at the
    // last load or restore, which tell a move the user made since from the restore's own.
    struct Memory
    {
        int restoreTicks = 0; // timer ticks left in the restore window
        bool known = false;   // the selection has been remembered once
        float knownDeviceValue = 0.0f, restoreDeviceValue = 0.0f;
        std::array<float, 6> knownPositions {}, restorePositions {};
    };

    DeviceSelection (juce::AudioProcessorValueTreeState& parameters, core::CapturedBlock& block, Workspace& workspace);

    // Rescans the product's devices and keeps the selected device by its key; the device
    // parameter and the remembered device follow it within one workspace change. True when the
    // state remembers another device of the new list: the caller then arms the restore window.
    bool rescan (const juce::String& productName);

    // The first device named "Soldano X88-IR Crunch" becomes the default device; 0 when none is.
    void findDefaultDevice();
    std::int32_t defaultDeviceIndex() const noexcept { return defaultDevice; }

    // Remembers the selected device and its positions by name in the state; false (nothing
    // written) when the device parameter does not name the applied device. With force every
    // position property is written afresh.
    bool rememberDeviceSelection (bool force);
    // Remembers the position name of one measurement (0..5) in the state.
    void rememberMeasurementPosition (int section);
    // Remembers the selection afresh when the device parameter moved from the value applied last,
    // and takes its value as the restore window's own so the window keeps it.
    void rememberMovedDevice();
    // One tick of the restore window: the remembered device and positions back into the
    // parameters, by name, as one workspace change.
    void restoreDeviceSelection();
    // One tick of the device store: the names follow the parameters the user moved; only values
    // are recorded while the restore window is open or before the first store.
    void storeDeviceSelection();

    // After the live state was replaced: the window opens for five seconds of timer ticks, and
    // then the restored values are recorded for it. The processor calls the two around its other
    // steps of the same moment.
    void openRestoreWindow() noexcept;
    void recordRestoredValues();
    // The constructor remembered the selection once.
    void markKnown() noexcept { memory.known = true; }

    const Memory& remembered() const noexcept { return memory; }

private:
    juce::AudioProcessorValueTreeState& parameters;
    core::CapturedBlock& block;
    Workspace& workspace;
    std::int32_t defaultDevice = 0;
    Memory memory;
};
} // namespace kestruneamp
