#include "channels/Channels.h"
#include "channels/LineupNode.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"
#include "tables/ConsoleKeys.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

TEST (LineupNode, aStateWithoutTheNodePlaysChannelZeroAndTheNodeMadeStartsOnTheDefaultChannel)
{
    AmpProcessor processor (editions::cindralBass());
    const auto& lineup = cindral::lineup();

    EXPECT_FALSE (channels::findLineupNode (processor, lineup.stateTag).isValid());
    EXPECT_EQ (channels::currentChannel (processor, lineup), 0);

    channels::Channels model (processor, lineup);
    const auto node = model.lineupNode();
    EXPECT_EQ (node, channels::findLineupNode (processor, lineup.stateTag));
    EXPECT_EQ (static_cast<int> (node.getProperty (channels::keys::active)), 1);
    EXPECT_EQ (channels::currentChannel (processor, lineup), 1);
}
