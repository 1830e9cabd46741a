#pragma once

#include "nam/Dsp.h"

#include <cstdint>
#include <vector>

namespace nam
{
// The base of networks that look back over a fixed window of past input samples (the receptive
// field). It keeps one growing input history per input channel and one output scratch per output
// channel. A subclass's process calls _update_buffers_ first, computes output frame j from the
// receptive_field history samples ending at offset + j, and calls _advance_input_buffer_ last.
//
// Every history keeps room for at least 32 blocks, so the rewind that moves the last
// receptive_field samples back to the front happens at most once every 32 blocks.
class Buffer : public DSP
{
public:
    // Throws for non-positive channel counts and for a negative receptive field.
    Buffer (int in_channels, int out_channels, int receptive_field, double expected_sample_rate);

    // Also grows the histories (keeping what they hold) and the output scratch for blocks of
    // max_buffer_size, so that process never allocates for blocks up to that size.
    void SetMaxBufferSize (int max_buffer_size) override;

protected:
    virtual void _update_buffers_ (float** input, int num_frames);
    virtual void _rewind_buffers_();

    void _set_receptive_field (int receptive_field);
    void _set_receptive_field (int receptive_field, long input_buffer_size);
    void _advance_input_buffer_ (int num_frames);

    int receptive_field = 0;
    std::int64_t input_buffer_offset = 0;
    std::vector<std::vector<float>> input_buffers;
    std::vector<std::vector<float>> output_buffers;

private:
    // The history length a block of num_frames needs: 32 blocks plus the receptive field.
    long minimumHistory (int num_frames) const;
};
} // namespace nam
