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
// loop, the host bypass with the host's own switch, the machine's view-lit flag, and what to run
// when a capture model landed. The processor fills it in its constructor, before the first preparation, and keeps it
// as long as the chain; nothing in it changes afterwards.
struct ChainInputs
{
    const Product& product;
    const RawParameters& raw;                           // any thread (atomic values)
    juce::AudioProcessor& host;                         // channel counts and play head
    core::CapturedBlock& captured;                      // the audio thread reads only what its player publishes
    DemoLoopPlayer& demoLoop;                           // its own lock, only tried by the audio thread
    juce::AudioParameterBool* bypass = nullptr;         // owned by the host's parameter list; any thread
    const std::atomic<bool>* hostSwitchedOff = nullptr; // the host's switch of its own (an LV2 enable port); audio thread
    const std::atomic<bool>* viewLitByGuitar = nullptr; // a machine preference cell, may be absent; any thread (atomic)
    std::function<void()> modelsLanded;                 // message thread, after a capture load

    // The host bypass is on when the "bypass" parameter is, or when the host switched the
    // processor off with a switch of its own.
    bool bypassed() const noexcept
    {
        return bypass->get() || (hostSwitchedOff != nullptr && hostSwitchedOff->load (std::memory_order_relaxed));
    }
};
} // namespace kestruneamp
