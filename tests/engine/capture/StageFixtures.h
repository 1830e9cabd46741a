#pragma once

#include "TestArchitecture.h"

#include "capture/NamStage.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

// Captures and audio blocks for the neural stage's tests, built on the capture tests' FIR
// architecture so that what a stage plays can be predicted exactly.
namespace capture::testing
{
struct CaptureSpec
{
    std::vector<float> taps { 1.0f };
    nlohmann::json sampleRate = 48000; // null: the file stores none
    std::optional<double> loudness;    // none: no loudness metadata
    int receptiveField = 0;            // above 1: prewarm and drain of receptiveField - 1 samples
    bool recurrent = false;            // an LSTM tucked into the config makes the capture recurrent
};

std::vector<std::byte> captureBytes (const CaptureSpec& spec);
std::shared_ptr<const std::vector<std::byte>> sharedCapture (const CaptureSpec& spec);

// prepareModel on the shared bytes of the capture.
wendmark::nam::NamStage::PreparedHandle buildSlot (const CaptureSpec& spec, double hostRate, int maxBlock, int channels,
                                                   float trimDb = 0.0f);

// Two channels of a deterministic test signal, with the pointer array process takes.
struct Block
{
    explicit Block (int samples, int channels = 2, float scale = 0.5f);

    float* const* pointers() noexcept { return channelPointers.data(); }
    std::vector<float>& channel (int c) { return data[static_cast<std::size_t> (c)]; }

    std::vector<std::vector<float>> data;
    std::vector<float*> channelPointers;
};
} // namespace capture::testing
