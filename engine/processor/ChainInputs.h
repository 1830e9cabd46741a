#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace kestruneamp
{
struct Product;
struct RawParameters;
class DemoLoopPlayer;

namespace core
{
class CapturedBlock;
}

// What the render chain reads of the processor that owns it: the edition, the raw parameter
// values, the framework processor (its channel counts and play head), the amp block, the demo
// loop, the host bypass, the machine's view-lit flag, and what to run when a capture model
// landed. The processor fills it before the first preparation and keeps it as long as the chain.
struct ChainInputs
{
    const Product& product;
    const RawParameters& raw;
    juce::AudioProcessor& host;
    core::CapturedBlock& captured;
    DemoLoopPlayer& demoLoop;
    juce::AudioParameterBool* bypass = nullptr;              // owned by the host's parameter list
    const std::atomic<bool>* viewLitByGuitar = nullptr;      // a machine preference cell; may be absent
    std::function<void()> modelsLanded;                      // message thread, after a capture load
};
} // namespace kestruneamp
