#pragma once

#include <Eigen/Dense>

#include <cstdint>

namespace nam
{
// The input history of a dilated convolution. Despite its name it is linear: blocks are written
// at increasing columns and, when the next block would pass the end, the last max_lookback
// columns are copied to the front. Its max_lookback + spans × (max_lookback + max_buffer_size)
// columns (2 × max_lookback + max_buffer_size for one span) keep that copy rare and short and make
// every read one contiguous block of columns, so each kernel tap is one matrix product. Between two
// rewinds spans × (max_lookback + max_buffer_size) columns are written, so more spans copy less.
class RingBuffer
{
public:
    using Block = Eigen::Block<Eigen::MatrixXf, -1, -1, true>; // whole columns

    // Set by the owner before Reset: the largest lookback a reader asks for.
    void SetMaxLookback (std::int64_t lookback) { max_lookback = lookback; }

    // Sizes the storage for channels rows and blocks of up to max_buffer_size, all zero.
    void Reset (int channels, int max_buffer_size, int spans = 1);

    // Copies the first num_frames columns of input at the write position, rewinding first when
    // they would pass the end. Does not advance. num_frames is at most max_buffer_size.
    void Write (const Eigen::Ref<const Eigen::MatrixXf, 0, Eigen::OuterStride<>>& input, int num_frames);
    // Rewinds as Write does and returns where its copy would go (channels × num_frames floats, one
    // column after the other), for a producer that writes the block there itself.
    float* PrepareWrite (int num_frames);
    bool NeedsRewind (int num_frames) const;
    void Rewind();

    // Columns write_pos - lookback … write_pos - lookback + num_frames - 1; lookback is at most
    // max_lookback.
    Block Read (int num_frames, std::int64_t lookback);
    void Advance (int num_frames) { write_pos += num_frames; }

    std::int64_t GetWritePos() const { return write_pos; }
    Eigen::Index GetStorageColumns() const { return storage.cols(); }

private:
    Eigen::MatrixXf storage;
    std::int64_t write_pos = 0;
    std::int64_t max_lookback = 0;
    int max_buffer_size = 0;
};
} // namespace nam
