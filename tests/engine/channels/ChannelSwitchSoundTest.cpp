// Channel switches as a player hears them, in every console edition: a continuous tone through
// the processor over devices of small WaveNet and LSTM captures, switched every 200 ms.
#include "SwitchSound.h"

using kestrune::testing::SwitchHearing;
using kestrune::testing::SwitchSession;

// Twenty switches 200 ms apart, and again with every fourth followed by another while the first
// still loads: the short-term level (10 ms RMS) never falls more than 6 dB under the lower of the
// channels in play, no sample steps further than a settled channel does plus what the equal-power
// crossfade adds, and the audio thread neither allocates nor waits. The playing unit goes on until
// its successor is in; the last switch asked for is the one that ends up playing.
TEST (ChannelSwitchSound, everyEditionSwitchesWithoutAGapOrAClick)
{
    for (const auto& edition : kestrune::testing::engineEditions())
        for (const bool whileLoading : { false, true })
        {
            const auto where = std::string ("edition ") + edition.label + (whileLoading ? ", switches while loading" : "");
            SwitchSession session (edition);
            const auto steady = session.steadyChannels();
            const std::size_t from = session.output.size();
            session.switchInTurns (20, 0.2, whileLoading);

            const int crossfade = session.console()->capturedBlock().player().hostSetup().crossfadeSamples;
            const auto heard = SwitchHearing::of (session, steady, from, crossfade);
            EXPECT_GE (heard.worstLevelDb, -6.0) << where << " at " << heard.worstLevelAt << " s";
            EXPECT_LE (heard.worstStepRatio, 1.0) << where << " at " << heard.worstStepAt << " s";
            EXPECT_EQ (session.allocations, 0) << where;
            if (kestrune::testing::blockingCallCountingWorks())
            {
                EXPECT_EQ (session.blockingCalls, 0) << where;
            }

            // The switches to the WaveNet channels took over before the next one came.
            EXPECT_FALSE (session.takeovers (from).empty()) << where;
            const auto& block = session.console()->capturedBlock();
            EXPECT_FALSE (block.switching()) << where;
            const auto& lineup = session.console().lineup();
            EXPECT_EQ (block.selectedId(), lineup.channels[static_cast<std::size_t> (session.console().active())].device) << where;
        }
}
