#include "Lineup.h"

#include "cabir/Cabinets.h"
#include "tables/Choices.h"

#include <algorithm>
#include <array>

namespace kestruneamp::channels
{
namespace
{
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
    const auto stems = device::Cabinets::featuredStems (1);
    for (size_t i = 0; i < stems.size(); ++i)
        if (catalogName == stems[i])
            return static_cast<std::int32_t> (i);

    return 0;
}

void featuredCabinetSlots (Lineup& lineup)
{
    lineup.cabinetSlots.clear();
    for (const auto* name : device::Cabinets::featuredStems (1))
        lineup.cabinetSlots.push_back ({ std::nullopt, true, std::nullopt, juce::String (name) });
}

float optoCharacter()
{
    return static_cast<float> (std::max (choices::compCharacters.indexOf ("Opto"), 0));
}
} // namespace kestruneamp::channels
