#include "processor/Lineup.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

namespace
{
juce::StringArray channelNames (const channels::Lineup& lineup)
{
    juce::StringArray names;
    for (const auto& channel : lineup.channels)
        names.add (channel.name);
    return names;
}

std::map<juce::String, float> fixedValues (const channels::Lineup& lineup)
{
    std::map<juce::String, float> values;
    for (const auto& fixed : lineup.fixedValues)
        values[fixed.parameter] = fixed.value;
    return values;
}
} // namespace

TEST (Lineup, theThreeLineupsCarryTheirChannelsAndCabinets)
{
    const struct
    {
        const channels::Lineup& lineup;
        const char* tag;
        const char* parameter;
        juce::StringArray names;
        int defaultChannel;
        bool paired;
        std::vector<int> cabinetSlots;
        size_t watched;
        size_t fixed;
    } cases[] {
        { cindral::lineup(), "walker", "walker_channel", { "B15", "SVT" }, 1, false, { 6, 0 }, 7, 14 },
        { fathomel::lineup(), "fathomel", "fathomel_channel", { "CLEAN", "DIRT", "DRIVE" }, 1, false, { 6, 0, 0 }, 4, 15 },
        { quor::lineup(), "quor", "quor_channel", { "SLOW", "FAST" }, 0, true, { 0, 0 }, 4, 15 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tag);
        EXPECT_EQ (c.lineup.stateTag, c.tag);
        EXPECT_EQ (c.lineup.channelParameter, c.parameter);
        EXPECT_EQ (c.lineup.defaultIrName, "4x10-classic");
        EXPECT_EQ (channelNames (c.lineup), c.names);
        EXPECT_EQ (c.lineup.defaultChannel, c.defaultChannel);
        EXPECT_EQ (c.lineup.pairedChannels, c.paired);
        EXPECT_TRUE (c.lineup.cabinetSlotsOnly);
        EXPECT_FALSE (c.lineup.outBoost.has_value());
        EXPECT_EQ (c.lineup.channelParameters.size(), static_cast<int> (c.watched));
        EXPECT_EQ (c.lineup.fixedValues.size(), c.fixed);

        for (size_t i = 0; i < c.cabinetSlots.size(); ++i)
            EXPECT_EQ (c.lineup.channels[i].cabinetSlot, c.cabinetSlots[i]);

        ASSERT_EQ (c.lineup.cabinetSlots.size(), 12u);
        EXPECT_EQ (*c.lineup.cabinetSlots[0].catalogName, "rock-03-8x10-stack");
        EXPECT_EQ (*c.lineup.cabinetSlots[11].catalogName, "modern-13-4x6-neo");
        EXPECT_TRUE (c.lineup.cabinetSlots[5].horn);
        EXPECT_FALSE (c.lineup.cabinetSlots[5].box.has_value());
    }

    EXPECT_EQ (cindral::lineup().channelParameters[1], "preamp_eq_b1_hz");
    EXPECT_EQ (*cindral::lineup().channels[1].controlName, "Voice");
    EXPECT_EQ (*cindral::lineup().channels[1].controlValue, "SVT");
    EXPECT_EQ (cindral::lineup().channels[0].device, cindral::lineup().channels[1].device);
    EXPECT_TRUE (fathomel::lineup().channels[0].blendOnSelect);
    EXPECT_FLOAT_EQ (*fathomel::lineup().channels[2].blend, 0.9f);
    EXPECT_EQ (fixedValues (cindral::lineup())["comp_character"], 2.0f);
    EXPECT_EQ (fixedValues (quor::lineup())["filter_present"], 0.0f);
    EXPECT_EQ (fixedValues (quor::lineup())["reverb_on"], 1.0f);
    EXPECT_EQ (fixedValues (cindral::lineup()).count ("reverb_on"), 0u);
}

TEST (Lineup, givesTheLayoutOptionsItsDefaultChannelAndFixedValues)
{
    const struct
    {
        const channels::Lineup& lineup;
        const char* device;
        float reverbMix;
        float blend;
        bool filterPresent;
        bool reverbPresent;
    } cases[] {
        { cindral::lineup(), "sgt-di-19a4", 30.0f, 1.0f, true, false },
        { fathomel::lineup(), "revolt-bass-dirt-e9d4", 0.0f, 0.8f, false, true },
        { quor::lineup(), "sansamp-rbi-8e20", 0.0f, 0.8f, false, true },
    };

    for (const auto& c : cases)
    {
        LayoutOptions options;
        c.lineup.applyDefaults (options);
        EXPECT_EQ (*options.defaultDevice, c.device);
        EXPECT_EQ (options.reverbType, "Plate");
        EXPECT_EQ (options.reverbMix, c.reverbMix);
        EXPECT_EQ (options.ampBlendWet, c.blend);
        EXPECT_EQ (options.compMix, 0.75f);
        EXPECT_TRUE (options.compOn);
        EXPECT_TRUE (options.bassLpfOn);
        EXPECT_EQ (options.filterPresent, c.filterPresent);
        EXPECT_EQ (options.reverbPresent, c.reverbPresent);
        EXPECT_EQ (options.outBoost, 3.0f);
    }

    channels::Lineup empty;
    LayoutOptions untouched;
    empty.applyDefaults (untouched);
    EXPECT_FALSE (untouched.defaultDevice.has_value());
    EXPECT_EQ (untouched.compMix, 0.5f);
}

TEST (Lineup, aCabinetOutsideTheFeaturedTwelveMapsToTheFirstSlot)
{
    EXPECT_EQ (channels::featuredCabinetIndex ("rock-14-1x15-thump"), 6);
    EXPECT_EQ (channels::featuredCabinetIndex ("modern-13-4x6-neo"), 11);
    EXPECT_EQ (channels::featuredCabinetIndex ("no-such-cabinet"), 0);
}
