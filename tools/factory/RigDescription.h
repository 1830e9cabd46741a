#pragma once

#include "DeviceSpecs.h"
#include "FactoryDevices.h"

#include <string>
#include <vector>

namespace kestruneamp::factory
{
// One capture file of a factory device as its rig description lists it.
struct RigCapture
{
    const DeviceSpec* voice = nullptr; // the voice it was fitted for
    int gainPosition = 0;
    std::string file; // the file's name inside the rig folder
    double esr = 0.0; // the fit's error-to-signal ratio on the held-out signal
};

// The "rig.json" text of a factory device: one neural unit with the gain control ("Gain", its
// captured positions on a travel of ten), the voice selector when the device has voices, and one
// file entry per capture with its settings and its fit's error. The rig's name, and
// the device's tone type, are those of its first voice.
std::string rigDescription (const FactoryDevice& device, const std::vector<RigCapture>& captures);
} // namespace kestruneamp::factory
