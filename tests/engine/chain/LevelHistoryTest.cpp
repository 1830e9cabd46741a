#include "chain/LevelHistory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using kestruneamp::LevelHistory;

TEST (LevelHistory, writesOneEntryPer10MsAndForgetsTheOldest)
{
    LevelHistory history;
    history.prepare (48000.0);
    EXPECT_EQ (history.samplesPerEntry(), 480);
    for (int i = 0; i < 480 * 600; ++i)
        history.advance (static_cast<float> (i / 480), true);
    EXPECT_EQ (history.writeCount(), 600u);
    LevelHistory::Entry e;
    EXPECT_FALSE (history.read (87, e)); // overwritten by entry 599
    ASSERT_TRUE (history.read (88, e));
    EXPECT_EQ (e.peak, 88.0f);
    EXPECT_FALSE (history.read (600, e)); // not written yet
    history.prepare (0.0);
    EXPECT_EQ (history.samplesPerEntry(), 480);
}

TEST (LevelHistory, givesAReaderOnAnotherThreadOnlyWholeEntries)
{
    LevelHistory history;
    history.prepare (100.0); // one sample per entry: the ring turns over as fast as it can
    std::atomic<bool> done { false }, reading { false };
    std::thread writer ([&] {
        while (! reading)
            std::this_thread::yield();
        for (std::uint32_t k = 0; k < 400000; ++k)
            history.advance (static_cast<float> (k), true);
        done = true;
    });
    std::uint64_t checked = 0;
    reading = true;
    for (bool last = false; ! last;)
    {
        last = done; // one more pass after the writer has finished
        const auto count = history.writeCount();
        for (std::uint32_t k = count > 512 ? count - 512 : 0; k < count; ++k)
        {
            LevelHistory::Entry e;
            if (history.read (k, e))
            {
                ASSERT_EQ (e.peak, static_cast<float> (k));
                ++checked;
            }
        }
    }
    writer.join();
    EXPECT_GT (checked, 0u);
}
