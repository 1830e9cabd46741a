#pragma once

#include "LayoutOptions.h"
#include "ParameterFactory.h"

#include <optional>
#include <vector>

namespace kestruneamp::channels
{
// The channels of a console edition (B, C, D), their cabinets and the values the edition fixes
// for every channel. One static record per edition, built on first use and never changed; read by
// the edition's descriptor functions and by the console's channel model.
struct Lineup
{
    struct Channel
    {
        juce::String name;       // choice text and console label
        juce::String device;     // id of the captured device the channel plays
        juce::String reverbType; // a name of the reverb-type choices
        std::optional<float> reverbMix;
        float delayMix = 0.0f;
        std::optional<juce::String> controlName;  // a selector control of the device the channel sets
        std::optional<juce::String> controlValue; // the value text it gives that control
        std::int32_t cabinetSlot = 0;             // index into cabinetSlots
        std::optional<float> blend;               // the channel's amp_blend_wet
        bool blendOnSelect = false;               // selecting the channel writes blend and overrides the amp blend
    };

    struct FixedValue
    {
        juce::String parameter; // a parameter ID
        float value = 0.0f;     // in the parameter's own range (choice index, 0 or 1 for a switch)
    };

    struct CabinetSlot
    {
        std::optional<juce::String> box;
        bool horn = true;
        std::optional<juce::String> micModel;
        std::optional<juce::String> catalogName; // a cabinet of the factory catalog
    };

    juce::String stateTag;         // type of the lineup's child tree in the parameter state
    juce::String channelParameter; // ID of the channel-choice parameter
    juce::String defaultIrName;
    std::vector<Channel> channels;
    bool pairedChannels = false;         // channels share one record per pair
    juce::StringArray channelParameters; // further IDs the channel engine watches
    std::vector<FixedValue> fixedValues;
    std::int32_t defaultChannel = 0;
    bool cabinetSlotsOnly = false;
    std::vector<CabinetSlot> cabinetSlots;
    std::optional<float> outBoost; // dB

    // Takes the default channel's values and the fixed values that are block-layout defaults into
    // the options. A lineup without channels leaves them untouched.
    void applyDefaults (LayoutOptions& options) const;
};

// Appends the channel-choice parameter: ID channelParameter, name "Channel", the channel names as
// choices, starting on defaultChannel.
void addChannelParameter (params::Layout& layout, const Lineup& lineup);

// The index of a catalog cabinet among the twelve featured bass cabinets; 0 for any other name.
std::int32_t featuredCabinetIndex (const juce::String& catalogName);

// Fills the lineup's cabinet slots with the twelve featured bass cabinets.
void featuredCabinetSlots (Lineup& lineup);

// The compressor character every lineup fixes ("Opto"), as its choice index.
float optoCharacter();
} // namespace kestruneamp::channels

// The three editions' lineups, each built on its first call (under a static guard).
namespace kestruneamp::cindral
{
const channels::Lineup& lineup();
}
namespace kestruneamp::fathomel
{
const channels::Lineup& lineup();
}
namespace kestruneamp::quor
{
const channels::Lineup& lineup();
}
