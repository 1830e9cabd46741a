// The channel lineups of editions B, C and D.
#include "Lineup.h"

#include "ParameterDefaults.h"

namespace kestruneamp::channels
{
namespace
{
using Channel = Lineup::Channel;

// The values editions B and C fix for every channel.
std::vector<Lineup::FixedValue> quorAndFathomelFixedValues()
{
    return {
        { "amp_blend_invert", 0.0f },
        { "comp_on", 1.0f },
        { "comp", 0.75f },
        { "comp_ratio", 4.0f },
        { "comp_character", optoCharacter() },
        { "octave_present", 1.0f },
        { "octave_on", 1.0f },
        { "filter_present", 0.0f },
        { "chorus_present", 1.0f },
        { "chorus_on", 1.0f },
        { "bass_hpf_on", 1.0f },
        { "bass_lpf_on", 1.0f },
        { "delay_present", 0.0f },
        { "reverb_present", 1.0f },
        { "reverb_on", 1.0f },
    };
}

Lineup makeLineup (const char* stateTag, const char* channelParameter, std::vector<Channel> channels)
{
    Lineup lineup;
    lineup.stateTag = stateTag;
    lineup.channelParameter = channelParameter;
    lineup.defaultIrName = "4x10-classic";
    lineup.channels = std::move (channels);
    lineup.cabinetSlotsOnly = true;
    featuredCabinetSlots (lineup);
    return lineup;
}

// Editions B and C share their fixed values and watched parameters.
Lineup quorAndFathomelLineup (const char* stateTag, const char* channelParameter, std::vector<Channel> channels,
                              std::int32_t defaultChannel, bool paired)
{
    auto lineup = makeLineup (stateTag, channelParameter, std::move (channels));
    lineup.pairedChannels = paired;
    lineup.channelParameters = { "amp_blend_wet", "octave", "chorus", "comp_threshold" };
    lineup.fixedValues = quorAndFathomelFixedValues();
    lineup.defaultChannel = defaultChannel;
    return lineup;
}
} // namespace
} // namespace kestruneamp::channels

namespace kestruneamp::cindral
{
const channels::Lineup& lineup()
{
    static const channels::Lineup walker = [] {
        using channels::featuredCabinetIndex;
        auto result = channels::makeLineup ("walker", "walker_channel", {
                                                                            { "B15", "sgt-di-19a4", "Plate", std::nullopt, 0.0f, "Voice", "B15", featuredCabinetIndex ("rock-14-1x15-thump"), std::nullopt, false },
                                                                            { "SVT", "sgt-di-19a4", "Plate", std::nullopt, 0.0f, "Voice", "SVT", featuredCabinetIndex ("rock-03-8x10-stack"), std::nullopt, false },
                                                                        });
        result.channelParameters = { "amp_blend_wet", params::eqBandHzId (0), "comp_threshold", "octave", "filter", "chorus", "cab_mix" };
        result.fixedValues = {
            { "comp_on", 1.0f },
            { "comp", 0.75f },
            { "comp_ratio", 4.0f },
            { "comp_character", channels::optoCharacter() },
            { "octave_present", 1.0f },
            { "octave_on", 1.0f },
            { "filter_present", 1.0f },
            { "filter_on", 1.0f },
            { "chorus_present", 1.0f },
            { "chorus_on", 1.0f },
            { "bass_hpf_on", 1.0f },
            { "bass_lpf_on", 1.0f },
            { "delay_present", 0.0f },
            { "reverb_present", 0.0f },
        };
        result.defaultChannel = 1;
        return result;
    }();
    return walker;
}
} // namespace kestruneamp::cindral

namespace kestruneamp::fathomel
{
const channels::Lineup& lineup()
{
    static const channels::Lineup fathomel = [] {
        using channels::featuredCabinetIndex;
        const auto thump = featuredCabinetIndex ("rock-14-1x15-thump");
        const auto stack = featuredCabinetIndex ("rock-03-8x10-stack");
        return channels::quorAndFathomelLineup ("fathomel", "fathomel_channel", {
                                                                                    { "CLEAN", "revolt-bass-clean-0fba", "Plate", 0.0f, 0.0f, std::nullopt, std::nullopt, thump, 1.0f, true },
                                                                                    { "DIRT", "revolt-bass-dirt-e9d4", "Plate", 0.0f, 0.0f, std::nullopt, std::nullopt, stack, 0.8f, false },
                                                                                    { "DRIVE", "revolt-bass-drive-2655", "Plate", 0.0f, 0.0f, std::nullopt, std::nullopt, stack, 0.9f, false },
                                                                                },
                                                1, false);
    }();
    return fathomel;
}
} // namespace kestruneamp::fathomel

namespace kestruneamp::quor
{
const channels::Lineup& lineup()
{
    static const channels::Lineup quor = [] {
        // A pair: both channels play the same record.
        const auto stack = channels::featuredCabinetIndex ("rock-03-8x10-stack");
        return channels::quorAndFathomelLineup ("quor", "quor_channel", {
                                                                            { "SLOW", "sansamp-rbi-8e20", "Plate", 0.0f, 0.0f, std::nullopt, std::nullopt, stack, 0.8f, false },
                                                                            { "FAST", "sansamp-rbi-8e20", "Plate", 0.0f, 0.0f, std::nullopt, std::nullopt, stack, 0.8f, false },
                                                                        },
                                                0, true);
    }();
    return quor;
}
} // namespace kestruneamp::quor
