#include "nam/RingBuffer.h"

#include <algorithm>
#include <cassert>

namespace nam
{
void RingBuffer::Reset (int channels, int max_buffer_size_, int spans)
{
    assert (spans >= 1);
    max_buffer_size = max_buffer_size_;
    storage.setZero (channels, max_lookback + spans * (max_lookback + max_buffer_size));
    write_pos = max_lookback;
}

bool RingBuffer::NeedsRewind (int num_frames) const { return write_pos + num_frames > storage.cols(); }

void RingBuffer::Rewind()
{
    // write_pos is past 2 × max_lookback whenever a rewind is needed (at least one span was
    // written since the last), so source and target never
    // overlap; whole columns are one contiguous run.
    if (max_lookback > 0)
        std::copy_n (storage.col (write_pos - max_lookback).data(), storage.rows() * max_lookback, storage.data());
    write_pos = max_lookback;
}

float* RingBuffer::PrepareWrite (int num_frames)
{
    assert (num_frames <= max_buffer_size);
    if (NeedsRewind (num_frames))
        Rewind();
    return storage.data() + write_pos * storage.rows();
}

void RingBuffer::Write (const Eigen::Ref<const Eigen::MatrixXf, 0, Eigen::OuterStride<>>& input, int num_frames)
{
    PrepareWrite (num_frames);
    // A block of whole columns is one contiguous run on both sides.
    if (input.outerStride() == storage.rows())
        std::copy_n (input.data(), storage.rows() * num_frames, storage.col (write_pos).data());
    else
        storage.middleCols (write_pos, num_frames) = input.leftCols (num_frames);
}

RingBuffer::Block RingBuffer::Read (int num_frames, std::int64_t lookback)
{
    assert (lookback <= max_lookback);
    return storage.middleCols (write_pos - lookback, num_frames);
}
} // namespace nam
