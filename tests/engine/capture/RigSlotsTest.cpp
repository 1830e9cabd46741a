#include "capture/RigSlots.h"

#include <gtest/gtest.h>

using wendmark::rigplayer::SlotStates;

namespace
{
// Serves a raised request at once: the model goes live in its slot with no warm-up.
SlotStates::Step chunk (SlotStates& s, std::uint64_t a, std::uint64_t b, double position)
{
    const auto step = s.advance (a, b, position, 64);
    if (step.request.slot >= 0)
        s.install (step.request.slot, step.request.model, 0);
    return step;
}
} // namespace

TEST (SlotStates, turningTheDialPastBSwapsTheSlotsThroughSilence)
{
    SlotStates s;
    s.install (0, 1, 0);
    s.install (1, 2, 0);
    for (int i = 0; i < 8; ++i)
        chunk (s, 1, 2, 0.75);
    ASSERT_DOUBLE_EQ (s.mix, 0.75);

    // (A, B) becomes (B, C) above one half: neither slot holds its wanted model, the mix goes
    // to 1, silent slot 0 gets B, the mix glides to 0 while both play B, then slot 1 gets C.
    std::vector<std::pair<int, std::uint64_t>> requests;
    std::vector<double> mixes;
    for (int i = 0; i < 16; ++i)
    {
        const auto step = chunk (s, 2, 3, 0.25);
        if (step.request.slot >= 0)
            requests.emplace_back (step.request.slot, step.request.model);
        mixes.push_back (s.mix);
    }
    EXPECT_EQ (requests, (std::vector<std::pair<int, std::uint64_t>> { { 0, 2 }, { 1, 3 } }));
    EXPECT_DOUBLE_EQ (mixes.front(), 1.0);
    EXPECT_DOUBLE_EQ (s.mix, 0.25);
    EXPECT_DOUBLE_EQ (s.level, 1.0);
}

TEST (SlotStates, theMixReachesAHalfInTwoChunksAndAColdAudibleSlotDipsTheLevelWhileTheMixLeavesIt)
{
    SlotStates s;
    s.install (0, 1, 0);
    s.install (1, 2, 0);
    s.level = 1.0;
    chunk (s, 1, 2, 0.5);
    chunk (s, 1, 2, 0.5);
    EXPECT_DOUBLE_EQ (s.mix, 0.5);

    // Slot 1 restarts with a long warm-up while it is heard: the mix leaves it and the level dips
    // a quarter a chunk until slot 1 has had no weight for a whole chunk.
    s.install (1, 2, 100000);
    std::vector<double> levels, mixes;
    for (int i = 0; i < 4; ++i)
    {
        levels.push_back (chunk (s, 1, 2, 0.5).mix.levelTo);
        mixes.push_back (s.mix);
    }
    EXPECT_EQ (mixes, (std::vector<double> { 0.25, 0.0, 0.0, 0.0 }));
    EXPECT_EQ (levels, (std::vector<double> { 0.75, 0.5, 0.75, 1.0 }));
}
