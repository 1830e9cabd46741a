#include "nam/RingBuffer.h"

#include <gtest/gtest.h>

TEST (RingBuffer, withoutLookbackEveryFullBlockRewindsToTheFront)
{
    nam::RingBuffer ring;
    ring.SetMaxLookback (0);
    ring.Reset (2, 8);
    EXPECT_EQ (ring.GetStorageColumns(), 8);
    EXPECT_EQ (ring.GetWritePos(), 0);

    const Eigen::MatrixXf block = Eigen::MatrixXf::Constant (2, 8, 1.0f);
    for (int i = 0; i < 3; ++i)
    {
        ring.Write (block, 8);
        EXPECT_EQ (ring.GetWritePos(), 0);
        ring.Advance (8);
    }
}

TEST (RingBuffer, rewindingCarriesTheLookbackToTheFront)
{
    nam::RingBuffer ring;
    ring.SetMaxLookback (3);
    ring.Reset (1, 4);
    ASSERT_EQ (ring.GetStorageColumns(), 10);
    ASSERT_EQ (ring.GetWritePos(), 3);

    // Frames numbered from 1. The first block goes to columns 3 … 6; the second would pass the end.
    Eigen::MatrixXf block (1, 4);
    block << 1.0f, 2.0f, 3.0f, 4.0f;
    EXPECT_FALSE (ring.NeedsRewind (4));
    ring.Write (block, 4);
    ring.Advance (4);
    EXPECT_TRUE (ring.NeedsRewind (4));

    block << 5.0f, 6.0f, 7.0f, 8.0f;
    ring.Write (block, 4);
    EXPECT_EQ (ring.GetWritePos(), 3);

    // The three frames before the block, then the block itself, in one contiguous read.
    const auto read = ring.Read (7, 3);
    for (int j = 0; j < 7; ++j)
        EXPECT_EQ (read (0, j), static_cast<float> (2 + j));
}
