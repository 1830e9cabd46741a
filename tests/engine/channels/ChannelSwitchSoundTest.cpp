// Channel switches as a player hears them, in every edition: a continuous tone through the
// processor over devices of small WaveNet and LSTM captures, switched every 200 ms; the console
// editions by their channels, edition A by its device parameter (as its editor and MIDI do).
#include "SwitchSound.h"

#include <string>

using kestrune::testing::SwitchHearing;
using kestrune::testing::SwitchSession;

// Twenty switches 200 ms apart, and again with every fourth followed by another while the first
// still loads: the short-term level (10 ms RMS) never falls more than 6 dB under the lower of the
// channels in play, no sample steps further than a settled channel does plus what the equal-power
// crossfade adds, and the audio thread neither allocates nor waits. The playing unit goes on until
// its successor is in; the last switch asked for is the one that ends up playing.
TEST (ChannelSwitchSound, everyEditionSwitchesWithoutAGapOrAClick)
{
    for (const auto& [label, make] : kestrune::testing::switchingEditions())
        for (const bool whileLoading : { false, true })
        {
            const auto where = "edition " + label + (whileLoading ? ", switches while loading" : "");
            const auto session = make();
            const auto steady = session->steadyChannels();
            const std::size_t from = session->output.size();
            session->switchInTurns (20, 0.2, whileLoading);

            const auto& block = session->processor().capturedBlock();
            const auto heard = SwitchHearing::of (*session, steady, from, static_cast<int> (block.player().hostSetup().crossfadeSamples));
            EXPECT_GE (heard.worstLevelDb, -6.0) << where << " at " << heard.worstLevelAt << " s";
            EXPECT_LE (heard.worstStepRatio, 1.0) << where << " at " << heard.worstStepAt << " s";
            EXPECT_EQ (session->allocations, 0) << where;
            if (kestrune::testing::blockingCallCountingWorks())
            {
                EXPECT_EQ (session->blockingCalls, 0) << where;
            }
            EXPECT_FALSE (block.switching()) << where;
            EXPECT_EQ (block.selectedId(), session->deviceOf (session->active())) << where;
        }
}
