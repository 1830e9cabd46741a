#pragma once

#include "DeviceSpecs.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kestruneamp::factory
{
// One fitted capture: the model file's text and how well it follows its reference circuit.
struct FittedCapture
{
    // A NAM model file ("version", "architecture", "config", "weights", "sample_rate" 48000) whose
    // "metadata" holds "name", "modeled_by", "gear_type", "tone_type", "loudness" (the capture's
    // output level in dB RMS on the held-out signal, which the neural stage levels by) and "esr".
    std::string modelText;
    double esr = 0.0; // error-to-signal ratio on the held-out signal
    int epochs = 0;   // optimiser steps taken
};

// Fits the device's model at one of its gain positions to the device's reference circuit. The
// result depends on nothing but the arguments: fixed seeds, one thread, a fixed number of steps.
FittedCapture fitCapture (const DeviceSpec& device, int gainPosition);

// The folder of the checked-in captures, tools/factory/captures in the source tree: fitting them
// all takes minutes, so they are fitted once by the factory_captures target and kept there.
std::filesystem::path checkedInCaptures();

// The checked-in capture of a gain position, with the error-to-signal ratio its file records.
// Throws std::runtime_error when the file is missing or carries no ratio.
FittedCapture checkedInCapture (const DeviceSpec& device, int gainPosition);

// The name of the capture file of a gain position inside the device's rig folder, e.g.
// "sgt-di-19a4-svt-gain-5.nam".
std::string captureFileName (const DeviceSpec& device, int gainPosition);

// The error-to-signal ratio of a model file's network against the reference circuit on the
// held-out signal, played through the neural network library's own loader.
double heldOutEsr (const DeviceSpec& device, int gainPosition, const std::string& modelText);

// The reference circuit's output for input at 48 kHz, from rest.
std::vector<float> referenceOutput (const DeviceSpec& device, int gainPosition, const std::vector<float>& input);

// A model file's network run over input at 48 kHz from rest (no prewarm), through the neural
// network library; throws what loading throws.
std::vector<float> playModel (const std::string& modelText, const std::vector<float>& input);
} // namespace kestruneamp::factory
