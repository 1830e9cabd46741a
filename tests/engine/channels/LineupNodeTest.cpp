#include "ChannelFixtures.h"
#include "channels/LineupNode.h"
#include "tables/ConsoleKeys.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kestruneamp;
using namespace kestrune::testing::channels;

namespace
{
void setActive (AmpProcessor& processor, const channels::Lineup& lineup, const juce::var& active)
{
    auto node = channels::findLineupNode (processor, lineup.stateTag);
    if (! node.isValid())
    {
        node = juce::ValueTree (lineup.stateTag);
        processor.parameters().state.appendChild (node, nullptr);
    }
    node.setProperty (channels::keys::active, active, nullptr);
}
} // namespace

TEST (LineupNode, aStateWithoutTheNodePlaysChannelZeroAndTheNodeMadeStartsOnTheDefaultChannel)
{
    for (const auto& edition : consoleEditions())
    {
        SCOPED_TRACE (edition.name);
        AmpProcessor processor (edition.product);
        channels::Channels model (processor, edition.lineup);

        EXPECT_FALSE (channels::findLineupNode (processor, edition.lineup.stateTag).isValid());
        EXPECT_EQ (channels::currentChannel (processor, edition.lineup), 0);
        EXPECT_EQ (model.currentCabinet(), edition.lineup.channels[0].cabinetSlot);

        const auto node = model.lineupNode();
        EXPECT_EQ (node, channels::findLineupNode (processor, edition.lineup.stateTag));
        EXPECT_EQ (node.getParent(), processor.parameters().state);
        EXPECT_EQ (node.getProperty (channels::keys::active), juce::var (edition.lineup.defaultChannel));
        EXPECT_EQ (channels::currentChannel (processor, edition.lineup), edition.lineup.defaultChannel);

        // Asked again, the node is found, not made twice.
        EXPECT_EQ (model.lineupNode(), node);
        int nodes = 0;
        for (const auto& child : processor.parameters().state)
            nodes += child.hasType (edition.lineup.stateTag) ? 1 : 0;
        EXPECT_EQ (nodes, 1);
    }
}

TEST (LineupNode, anActiveChannelOutOfRangeIsClampedToTheLineup)
{
    for (const auto& edition : consoleEditions())
    {
        SCOPED_TRACE (edition.name);
        AmpProcessor processor (edition.product);
        const int last = static_cast<int> (edition.lineup.channels.size()) - 1;

        const struct
        {
            juce::var active;
            int channel;
        } cases[] {
            { 7, last },
            { -3, 0 },
            { 1, 1 },
            { juce::var(), 0 },
            // Hand-edited numbers beyond the int range read as its nearest end.
            { 1.0e12, last },
            { -1.0e12, 0 },
            { "-2147483648", 0 },
            { std::numeric_limits<double>::quiet_NaN(), 0 },
        };

        for (const auto& c : cases)
        {
            setActive (processor, edition.lineup, c.active);
            EXPECT_EQ (channels::currentChannel (processor, edition.lineup), c.channel) << c.active.toString();
        }
    }
}

TEST (LineupNode, theSecondChannelOfAPairTakesItsSettingsFromTheFirstButPlaysItsOwnDevice)
{
    // Edition B's two channels are one pair.
    EXPECT_EQ (channels::settingsChannel (quor::lineup(), 1), 0);
    EXPECT_EQ (channels::settingsOf (quor::lineup(), 1), &quor::lineup().channels[0]);

    const auto& lineup = pairedLineup();
    const struct
    {
        int channel, settings;
    } cases[] { { 0, 0 }, { 1, 0 }, { 2, 2 }, { 3, 2 }, { 9, 2 }, { -1, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (channels::settingsOf (lineup, c.channel), &lineup.channels[static_cast<size_t> (c.settings)]) << c.channel;

    ChannelRig rig (editions::quorvaleBass(), lineup, devicesFor (lineup));
    setActive (rig.processor, lineup, 1);

    // The cabinet slot and the fixed blend come from channel 0, the selector from channel 1 itself.
    EXPECT_EQ (rig.model.currentCabinet(), 2);
    const auto settings = rig.model.deviceCaptures (1);
    ASSERT_EQ (settings.size(), 1u);
    EXPECT_EQ (settings[0].control, "Voice");
    EXPECT_EQ (settings[0].valueIndex, 1);
    rig.model.applySelectors (1);
    EXPECT_EQ (rig.processor.parameters().getRawParameterValue ("preamp_sel1")->load(), 1.0f);
    EXPECT_FLOAT_EQ (rig.processor.parameters().getRawParameterValue ("amp_blend_wet")->load(), 0.6f);
}

TEST (LineupNode, ofTwoNodesOfTheLineupsTypeTheFirstIsUsed)
{
    for (const auto& edition : consoleEditions())
    {
        SCOPED_TRACE (edition.name);
        AmpProcessor processor (edition.product);
        auto& state = processor.parameters().state;
        juce::ValueTree first (edition.lineup.stateTag), second (edition.lineup.stateTag);
        first.setProperty (channels::keys::active, 1, nullptr);
        second.setProperty (channels::keys::active, 0, nullptr);
        state.appendChild (first, nullptr);
        state.appendChild (second, nullptr);

        channels::Channels model (processor, edition.lineup);
        EXPECT_EQ (channels::findLineupNode (processor, edition.lineup.stateTag), first);
        EXPECT_EQ (model.lineupNode(), first);
        EXPECT_EQ (channels::currentChannel (processor, edition.lineup), 1);
    }
}
