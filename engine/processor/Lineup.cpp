#include "Lineup.h"

#include "tables/Choices.h"

#include <algorithm>
#include <array>

namespace kestruneamp::channels
{
namespace
{
// The featured bass cabinets of the factory catalog, in catalog order.
constexpr std::array<const char*, 12> featuredCabinets {
    "rock-03-8x10-stack",
    "rock-09-6x10-wall",
    "rock-08-4x10-crunch",
    "modern-02-4x10-sheen",
    "metal-14-2x12-torque",
    "punk-07-2x10-gutter",
    "rock-14-1x15-thump",
    "modern-18-1x15-extended",
    "punk-17-1x12-squat",
    "rock-17-1x12-club",
    "punk-19-4x6-box",
    "modern-13-4x6-neo",
};

bool isOn (float value) noexcept { return value > 0.5f; }
} // namespace

void Lineup::applyDefaults (LayoutOptions& options) const
{
    if (channels.empty())
        return;

    const auto index = std::clamp (defaultChannel, 0, static_cast<std::int32_t> (channels.size()) - 1);
    const auto& channel = channels[static_cast<size_t> (index)];

    options.defaultDevice = channel.device;
    options.reverbType = channel.reverbType;
    options.delayMix = channel.delayMix;
    if (channel.reverbMix)
        options.reverbMix = *channel.reverbMix;
    if (channel.blend)
        options.ampBlendWet = *channel.blend;
    if (outBoost)
        options.outBoost = *outBoost;

    for (const auto& fixed : fixedValues)
    {
        if (fixed.parameter == "comp")
            options.compMix = fixed.value;
        else if (fixed.parameter == "bass_lpf_on")
            options.bassLpfOn = isOn (fixed.value);
        else if (fixed.parameter == "comp_on")
            options.compOn = isOn (fixed.value);
        else if (fixed.parameter == "filter_present")
            options.filterPresent = isOn (fixed.value);
        else if (fixed.parameter == "reverb_present")
            options.reverbPresent = isOn (fixed.value);
    }
}

void addChannelParameter (params::Layout& layout, const Lineup& lineup)
{
    juce::StringArray names;
    for (const auto& channel : lineup.channels)
        names.add (channel.name);

    params::addChoice (layout, lineup.channelParameter, "Channel", names, lineup.defaultChannel);
}

std::int32_t featuredCabinetIndex (const juce::String& catalogName)
{
    for (size_t i = 0; i < featuredCabinets.size(); ++i)
        if (catalogName == featuredCabinets[i])
            return static_cast<std::int32_t> (i);

    return 0;
}

void featuredCabinetSlots (Lineup& lineup)
{
    lineup.cabinetSlots.clear();
    for (const auto* name : featuredCabinets)
        lineup.cabinetSlots.push_back ({ std::nullopt, true, std::nullopt, juce::String (name) });
}

float optoCharacter()
{
    return static_cast<float> (std::max (choices::compCharacters.indexOf ("Opto"), 0));
}
} // namespace kestruneamp::channels
