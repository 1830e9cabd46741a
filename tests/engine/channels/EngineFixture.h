#pragma once

#include "ChannelFixtures.h"
#include "IrFileBytes.h"
#include "TestProcessors.h"

#include "channels/Engine.h"
#include "channels/LineupNode.h"
#include "processor/AmpProcessor.h"
#include "processor/BlockLayout.h"
#include "processor/Editions.h"
#include "processor/Lineup.h"
#include "processor/SavedState.h"
#include "tables/ConsoleKeys.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Processors of the console editions with their channel engine, over devices written for each test
// into the temporary home's device folder: the edition records B, C and D with the engine factory
// the shipped records get, and a four-channel paired line-up of the tests' own. Cabinet synthesis
// renders a short response at once, so that a channel switch never waits for the physical model.
namespace kestrune::testing
{
// A section of measured positions without bands or frequencies: no role on the face.
inline nlohmann::json plainSection (const std::string& name)
{
    return { { "name", name }, { "reference", "Flat" }, { "grid", { { "points", 2 } } }, { "positions", { { { "value", "Flat" }, { "db", { 0, 0 } } }, { { "value", "Scooped" }, { "db", { -3, -3 } } } } } };
}

// Four channels in pairs whose two channels play different devices: pair 0 plays "alpha" (one
// knob) and "beta" (its knob is its second section), pair 1 plays "gamma" (the amp EQ) and
// "delta" (one knob), the only channel of delta. Channel 1 forces its blend; channel 0 names one
// without forcing it.
inline const kestruneamp::channels::Lineup& twoDevicePairs()
{
    static const auto lineup = [] {
        auto result = kestruneamp::quor::lineup();
        result.stateTag = "pairs";
        result.channelParameter = "pairs_channel";
        result.channels = {
            { "A0", "alpha", "Hall", 0.25f, 0.1f, std::nullopt, std::nullopt, 3, 0.5f, false },
            { "A1", "beta", "Hall", 0.25f, 0.1f, std::nullopt, std::nullopt, 3, 0.6f, true },
            { "B0", "gamma", "Room", 0.4f, 0.2f, std::nullopt, std::nullopt, 5, std::nullopt, false },
            { "B1", "delta", "Room", 0.4f, 0.2f, std::nullopt, std::nullopt, 5, std::nullopt, false },
        };
        result.defaultChannel = 0;
        return result;
    }();
    return lineup;
}

inline std::vector<TestDevice> twoDevicePairsDevices()
{
    using channels::knob;
    return {
        { .folder = "alpha", .rigId = "alpha", .tone = { knob ("Bass") } },
        { .folder = "beta", .rigId = "beta", .tone = { plainSection ("Shape"), knob ("Treble") } },
        { .folder = "gamma", .rigId = "gamma", .tone = nlohmann::json::array() },
        { .folder = "delta", .rigId = "delta", .tone = { knob ("Bass") } },
    };
}

// An edition record with the channel engine over its line-up, as the shipped editions make it.
template <const kestruneamp::Product& (*edition)(), const kestruneamp::channels::Lineup& (*lineupOf)()>
const kestruneamp::Product& withChannelEngine()
{
    static const auto product = [] {
        auto result = edition();
        result.createEngine = [] (kestruneamp::AmpProcessor& p) -> std::unique_ptr<kestruneamp::ProductEngine> {
            return std::make_unique<kestruneamp::channels::Engine> (p, lineupOf());
        };
        return result;
    }();
    return product;
}

inline const kestruneamp::Product& quorProduct() { return withChannelEngine<kestruneamp::editions::quorvaleBass, kestruneamp::quor::lineup>(); }
inline const kestruneamp::Product& fathomelProduct() { return withChannelEngine<kestruneamp::editions::marluneBass, kestruneamp::fathomel::lineup>(); }
inline const kestruneamp::Product& cindralProduct() { return withChannelEngine<kestruneamp::editions::cindralBass, kestruneamp::cindral::lineup>(); }

// Edition B's record over the two-device pairs, under a name of its own.
inline const kestruneamp::Product& twoDevicePairsRecord()
{
    static const auto product = [] {
        auto result = kestruneamp::editions::quorvaleBass();
        result.name = "PairsBass";
        result.addParameters = [] (const kestruneamp::Product&, kestruneamp::params::Layout& layout) {
            kestruneamp::channels::addChannelParameter (layout, twoDevicePairs());
            kestruneamp::LayoutOptions options;
            twoDevicePairs().applyDefaults (options);
            kestruneamp::params::addBlockParameters (layout, options);
        };
        result.adjustDefaults = [] (const kestruneamp::Product&, kestruneamp::LayoutOptions& options) { twoDevicePairs().applyDefaults (options); };
        return result;
    }();
    return product;
}

inline const kestruneamp::Product& twoDevicePairsProduct() { return withChannelEngine<twoDevicePairsRecord, twoDevicePairs>(); }

// One console edition of a table: its record with the channel engine, its line-up, and the
// devices its channels play (without tone sections: their tone knobs are the amp EQ's).
struct EngineEdition
{
    const char* label;
    const kestruneamp::Product& (*product)();
    const kestruneamp::channels::Lineup& (*lineup)();

    std::vector<TestDevice> devices() const { return channels::devicesFor (lineup(), nlohmann::json::array()); }
};

inline std::vector<EngineEdition> engineEditions()
{
    return {
        { "B", quorProduct, kestruneamp::quor::lineup },
        { "C", fathomelProduct, kestruneamp::fathomel::lineup },
        { "D", cindralProduct, kestruneamp::cindral::lineup },
    };
}

// A short decaying response in place of the physical cabinet model, for every processor made
// while it lives.
class ScopedQuickCabinets
{
public:
    ScopedQuickCabinets()
    {
        kestruneamp::AmpProcessor::forgetDrawnCabs();
        kestruneamp::AmpProcessor::replaceCabRender ([] (const cabir::State&, bool) {
            std::vector<float> samples (64);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = 0.5f * std::pow (0.9f, static_cast<float> (i));
            auto parts = std::make_shared<kestruneamp::CabParts>();
            parts->shareA = samples;
            parts->shareB.assign (samples.size(), 0.0f);
            return kestruneamp::CabRender { std::make_shared<juce::MemoryBlock> (wavBytes (samples, { 24, false, 1, 48000.0 })), parts };
        });
    }

    ~ScopedQuickCabinets()
    {
        kestruneamp::AmpProcessor::replaceCabRender (nullptr);
        kestruneamp::AmpProcessor::forgetDrawnCabs();
    }
};

// One block of silence through a processor carrying the events, as a host's MIDI input hands them
// over; the processor must be prepared for blocks of that many samples.
inline void playMidi (kestruneamp::AmpProcessor& processor, const std::vector<juce::MidiMessage>& events, int samples = 64)
{
    juce::AudioBuffer<float> buffer (2, samples);
    buffer.clear();
    juce::MidiBuffer midi;
    for (const auto& event : events)
        midi.addEvent (event, 0);
    processor.processBlock (buffer, midi);
}

// A processor of a console edition with its devices; the timer stopped, so that the test runs
// the timer's steps itself, unless the test keeps it running.
class ConsoleProcessor
{
public:
    enum class Timer
    {
        stopped,
        running
    };

    ConsoleProcessor (const kestruneamp::Product& product, const std::vector<TestDevice>& devices, Timer timer = Timer::stopped)
        : written (product.name, devices), processor (std::make_unique<kestruneamp::AmpProcessor> (product))
    {
        if (timer == Timer::stopped)
            processor->stopTimer();
    }

    kestruneamp::AmpProcessor& operator*() { return *processor; }
    kestruneamp::AmpProcessor* operator->() { return processor.get(); }

    kestruneamp::channels::Engine& engine() { return dynamic_cast<kestruneamp::channels::Engine&> (*processor->productEngine()); }
    kestruneamp::channels::Channels& channels() { return engine().channels; }
    const kestruneamp::channels::Lineup& lineup() { return *channels().lineup; }

    juce::ValueTree node() { return kestruneamp::channels::findLineupNode (*processor, lineup().stateTag); }
    int active() { return kestruneamp::channels::currentChannel (*processor, lineup()); }
    float value (const juce::String& id)
    {
        auto* parameter = processor->parameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }
    float defaultOf (const juce::String& id)
    {
        auto* parameter = processor->parameter (id);
        return parameter->convertFrom0to1 (parameter->getDefaultValue());
    }
    void set (const juce::String& id, float value)
    {
        auto* parameter = processor->parameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    // The drawn cabinet the state plays ("cab_ir_from").
    juce::String cabinet() { return processor->parameters().state.getProperty (kestruneamp::savedstate::irFromKey).toString(); }
    // Whether the cabinet of the current channel's slot has been rendered and adopted.
    bool cabinetArrived() { return cabinet() == channels().cabinetText (channels().currentCabinet()); }
    // The memory record of a slot; invalid when the slot was never left.
    juce::ValueTree record (int slot)
    {
        for (const auto& child : node())
            if (child.hasType (kestruneamp::channels::keys::channel) && static_cast<int> (child.getProperty (kestruneamp::channels::keys::index)) == slot)
                return child;
        return {};
    }

private:
    ScopedQuickCabinets cabinets;
    ScopedDevices written;
    std::unique_ptr<kestruneamp::AmpProcessor> processor;
};
} // namespace kestrune::testing
