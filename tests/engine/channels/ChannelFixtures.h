#pragma once

#include "TestDevices.h"
#include "channels/Channels.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

// The console editions' processors with devices written for a test, the tone sections and
// controls those devices are made of, and two line-ups of the tests' own: four channels in pairs,
// and edition B's line-up with its cabinet taken from files.
namespace kestrune::testing::channels
{
using Json = nlohmann::json;

// A tone knob of ten steps with one bell band; hzBy names the frequency selector that moves it.
inline Json knob (const std::string& name, double hz = 100.0, const std::string& hzBy = {})
{
    Json band = { { "type", "bell" }, { "hz", hz }, { "q", 0.7 }, { "range_db", { -12, 12 } } };
    if (! hzBy.empty())
        band["hz_by"] = hzBy;
    return { { "name", name }, { "sweep", 10 }, { "reference", "5" }, { "default", "5" }, { "sections", { band } } };
}

// A selector whose positions name fixed frequencies; its reference is the second one.
inline Json frequencySelector (const std::string& name, const std::vector<int>& hz)
{
    Json positions = Json::array();
    for (const int f : hz)
        positions.push_back ({ { "value", std::to_string (f) }, { "hz", f } });
    return { { "name", name }, { "reference", std::to_string (hz.at (1)) }, { "positions", positions } };
}

// A switch of two positions, each with a fixed band of its own.
inline Json bandSwitch (const std::string& name)
{
    auto position = [] (const char* value, double gain) {
        return Json { { "value", value }, { "sections", { { { "type", "bell" }, { "hz", 1000 }, { "q", 1 }, { "gain_db", gain } } } } };
    };
    return { { "name", name }, { "reference", "Off" }, { "positions", { position ("Off", 0.0), position ("On", 6.0) } } };
}

inline Json control (const std::string& name, const std::vector<std::string>& values, const std::string& role = "generic")
{
    return { { "name", name }, { "role", role }, { "values", values } };
}

// The devices a line-up's channels play, each with the given tone sections (none: no sections)
// and a selector control for every control a channel of it names, with the values the channels
// give it.
inline std::vector<TestDevice> devicesFor (const kestruneamp::channels::Lineup& lineup, const Json& tone = Json::array())
{
    std::vector<TestDevice> devices;
    std::set<juce::String> written;
    for (const auto& channel : lineup.channels)
    {
        if (! written.insert (channel.device).second)
            continue;

        TestDevice device { .folder = channel.device.toStdString(), .rigId = channel.device.toStdString(), .tone = tone };
        std::vector<std::string> values;
        std::string name;
        for (const auto& other : lineup.channels)
        {
            if (other.device == channel.device && other.controlName && other.controlValue)
            {
                name = other.controlName->toStdString();
                values.push_back (other.controlValue->toStdString());
            }
        }
        if (! name.empty())
            device.controls.push_back (control (name, values));
        devices.push_back (device);
    }
    return devices;
}

// A processor of an edition whose devices folder holds the devices (written before the processor
// scans them), and the channel model over it and a line-up. Cabinet synthesis renders nothing.
struct ChannelRig
{
    ChannelRig (const kestruneamp::Product& product, const kestruneamp::channels::Lineup& lineup,
                const std::vector<TestDevice>& written)
        : devices (product.name, written), processor (product), model (processor, lineup)
    {
    }

    // Cabinet requests render nothing here: the requests are what the tests look at.
    struct NoRenders
    {
        NoRenders()
        {
            kestruneamp::AmpProcessor::replaceCabRender ([] (const cabir::State&, bool) { return kestruneamp::CabRender {}; });
        }
        ~NoRenders() { kestruneamp::AmpProcessor::replaceCabRender (nullptr); }
    } noRenders;
    ScopedDevices devices;
    kestruneamp::AmpProcessor processor;
    kestruneamp::channels::Channels model;
};

// The ids of the parameter changes the host is told of, in order.
struct ChangeCounter : juce::AudioProcessorListener
{
    explicit ChangeCounter (kestruneamp::AmpProcessor& p) : processor (p) { processor.addListener (this); }
    ~ChangeCounter() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            changed.add (parameter->paramID);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    kestruneamp::AmpProcessor& processor;
    juce::StringArray changed;
};

struct Edition
{
    const char* name;
    const kestruneamp::Product& product;
    const kestruneamp::channels::Lineup& lineup;
};

// Editions B, C and D with their own line-ups.
inline std::vector<Edition> consoleEditions()
{
    return {
        { "B", kestruneamp::editions::quorvaleBass(), kestruneamp::quor::lineup() },
        { "C", kestruneamp::editions::marluneBass(), kestruneamp::fathomel::lineup() },
        { "D", kestruneamp::editions::cindralBass(), kestruneamp::cindral::lineup() },
    };
}

// Four channels in two pairs over edition B's processor; every field differs between the two
// channels of a pair, so a read from the wrong channel shows.
inline const kestruneamp::channels::Lineup& pairedLineup()
{
    static const auto lineup = [] {
        auto result = kestruneamp::quor::lineup();
        result.stateTag = "pairs";
        result.channels = {
            { "ONE", "pair-one", "Hall", 0.1f, 0.2f, "Voice", "B15", 2, 0.6f, true },
            { "TWO", "pair-one", "Room", 0.3f, 0.4f, "Voice", "SVT", 5, 0.7f, false },
            { "THREE", "pair-two", "Spring", 0.5f, 0.6f, std::nullopt, std::nullopt, 7, 0.4f, false },
            { "FOUR", "pair-two", "Plate", std::nullopt, 0.8f, std::nullopt, std::nullopt, 9, std::nullopt, true },
        };
        result.pairedChannels = true;
        result.defaultChannel = 0;
        return result;
    }();
    return lineup;
}

// Edition B's line-up with its cabinet taken from the listed impulse-response files.
inline const kestruneamp::channels::Lineup& fileModeLineup()
{
    static const auto lineup = [] {
        auto result = kestruneamp::quor::lineup();
        result.cabinetSlotsOnly = false;
        return result;
    }();
    return lineup;
}
} // namespace kestrune::testing::channels
