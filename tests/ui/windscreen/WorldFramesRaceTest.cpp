#include "windscreen/WorldFrames.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

using kestruneamp::tallowby::SlotTriple;

// The reader gets the newest slot the writer published, once, and never the one being written.
TEST (WorldFramesRace, theReaderTakesOnlyTheNewestPublishedSlot)
{
    SlotTriple triple;
    std::array<int, 3> slots {};
    EXPECT_FALSE (triple.take()) << "nothing was published";
    for (const int value : { 1, 2 })
    {
        slots[static_cast<std::size_t> (triple.writing())] = value;
        triple.publish();
    }
    ASSERT_TRUE (triple.take());
    EXPECT_EQ (slots[static_cast<std::size_t> (triple.reading())], 2);
    EXPECT_FALSE (triple.take()) << "the same slot was taken twice";
    EXPECT_NE (triple.writing(), triple.reading());
}

// A world's thread publishes frames as fast as it can while the glass's thread takes them: each
// slot the reader holds is whole (written before it was published) and newer than the last.
TEST (WorldFramesRace, aWriterAndAReaderOnTwoThreadsNeverShareASlot)
{
    struct Slot
    {
        int sequence = 0, check = 0;
    };
    SlotTriple triple;
    std::array<Slot, 3> slots {};
    constexpr int last = 20000;
    std::thread writer ([&] {
        for (int i = 1; i <= last; ++i)
        {
            auto& slot = slots[static_cast<std::size_t> (triple.writing())];
            slot.sequence = i;
            slot.check = i * 3;
            triple.publish();
        }
    });
    int seen = 0, torn = 0, backwards = 0;
    while (seen < last)
    {
        if (! triple.take())
        {
            std::this_thread::yield();
            continue;
        }
        const auto& slot = slots[static_cast<std::size_t> (triple.reading())];
        torn += slot.check != slot.sequence * 3 ? 1 : 0;
        backwards += slot.sequence <= seen ? 1 : 0;
        seen = slot.sequence;
    }
    writer.join();
    EXPECT_EQ (torn, 0);
    EXPECT_EQ (backwards, 0);
}
