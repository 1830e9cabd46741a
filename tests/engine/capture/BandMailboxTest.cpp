#include "capture/BandMailbox.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using wendmark::rigplayer::BandMailbox;
using wendmark::rigplayer::BandSet;

namespace
{
// A set whose first band carries a marker.
BandSet marked (int marker, int count = 3)
{
    BandSet set;
    set.count = count;
    set.bands[0].b0 = marker;
    return set;
}

bool takeUnguarded (BandMailbox& mailbox, BandSet& out)
{
    kestrune::testing::ScopedAllocationCounter counter;
    const bool taken = mailbox.take (out);
    EXPECT_EQ (counter.count(), 0);
    return taken;
}
} // namespace

TEST (BandMailbox, theAudioThreadTakesOnlyTheNewestSetAndEveryReplacedSlotIsFreed)
{
    BandMailbox mailbox;
    BandSet out;
    EXPECT_FALSE (takeUnguarded (mailbox, out));

    // Several updates while the audio thread takes none: each replaces the pending one.
    for (int i = 1; i <= 10; ++i)
    {
        ASSERT_TRUE (mailbox.post (marked (i, i)));
        EXPECT_EQ (mailbox.busySlots(), 1) << "the replaced slot is freed by the post";
    }
    ASSERT_TRUE (takeUnguarded (mailbox, out));
    EXPECT_EQ (out.bands[0].b0, 10.0);
    EXPECT_EQ (out.count, 10);
    EXPECT_EQ (out.bands[1].b0, 1.0) << "bands beyond the count pass through";
    EXPECT_EQ (mailbox.busySlots(), 0);
    EXPECT_EQ (mailbox.pendingSlot(), -1);
    EXPECT_FALSE (takeUnguarded (mailbox, out));

    // Alternating posts and takes never run out of slots.
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_TRUE (mailbox.post (marked (100 + i)));
        ASSERT_TRUE (mailbox.post (marked (200 + i)));
        ASSERT_TRUE (takeUnguarded (mailbox, out));
        EXPECT_EQ (out.bands[0].b0, 200.0 + i);
    }
}

TEST (BandMailbox, handsOverWithoutALockAndWithoutRunningOutOfSlots)
{
    BandMailbox mailbox;
    constexpr int posts = 20000;
    std::atomic<bool> done { false };
    int dropped = 0;
    int lastSeen = 0;
    bool ordered = true;

    std::thread audio ([&] {
        BandSet set;
        while (true)
        {
            const bool finished = done.load();
            while (mailbox.take (set))
            {
                const auto marker = static_cast<int> (set.bands[0].b0);
                ordered = ordered && marker > lastSeen && set.count == marker % 24 + 1;
                lastSeen = marker;
            }
            if (finished)
                break;
        }
    });
    for (int i = 1; i <= posts; ++i)
        dropped += mailbox.post (marked (i, i % 24 + 1)) ? 0 : 1;
    done.store (true);
    audio.join();

    EXPECT_EQ (dropped, 0) << "one slot pending and one being copied leave two free";
    EXPECT_TRUE (ordered) << "sets arrive whole and in order";
    EXPECT_EQ (lastSeen, posts);
    EXPECT_EQ (mailbox.busySlots(), 0);
}
