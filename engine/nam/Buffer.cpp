#include "nam/Buffer.h"

#include <algorithm>
#include <stdexcept>

namespace nam
{
namespace
{
// The smallest power of two that is at least the given size, and at least 2.
long historySizeFor (long minimum)
{
    long size = 2;
    while (size < minimum)
        size *= 2;
    return size;
}
} // namespace

Buffer::Buffer (int in_channels_, int out_channels_, int receptive_field_, double expected_sample_rate_)
    : DSP (in_channels_, out_channels_, expected_sample_rate_)
{
    _set_receptive_field (receptive_field_);
}

void Buffer::_set_receptive_field (int receptive_field_)
{
    _set_receptive_field (receptive_field_, 32L * receptive_field_);
}

void Buffer::_set_receptive_field (int receptive_field_, long input_buffer_size)
{
    if (receptive_field_ < 0 || input_buffer_size < 0)
        throw std::runtime_error ("Receptive field must not be negative");

    receptive_field = receptive_field_;
    input_buffers.assign (static_cast<size_t> (in_channels), std::vector<float> (static_cast<size_t> (input_buffer_size), 0.0f));
    output_buffers.resize (static_cast<size_t> (out_channels));
    input_buffer_offset = receptive_field;
}

void Buffer::_advance_input_buffer_ (int num_frames) { input_buffer_offset += num_frames; }

long Buffer::minimumHistory (int num_frames) const { return 32L * num_frames + receptive_field; }

void Buffer::SetMaxBufferSize (int size)
{
    DSP::SetMaxBufferSize (size);

    // Growing here rather than in the first block keeps the audio thread free of allocation.
    // Unlike growth inside a block, this keeps the stored history: the window of the next block
    // still sees the samples from before.
    const long minimum = minimumHistory (std::max (size, 0));
    for (auto& history : input_buffers)
        if (static_cast<long> (history.size()) < minimum)
            history.resize (static_cast<size_t> (historySizeFor (minimum)), 0.0f);

    for (auto& scratch : output_buffers)
        scratch.reserve (static_cast<size_t> (std::max (size, 0)));
}

void Buffer::_update_buffers_ (float** input, int num_frames)
{
    const long minimum = minimumHistory (num_frames);
    for (auto& history : input_buffers)
        if (static_cast<long> (history.size()) < minimum)
            history.assign (static_cast<size_t> (historySizeFor (minimum)), 0.0f);

    if (input_buffer_offset + num_frames > static_cast<std::int64_t> (input_buffers[0].size()))
        _rewind_buffers_();

    for (size_t c = 0; c < input_buffers.size(); ++c)
        std::copy (input[c], input[c] + num_frames, input_buffers[c].begin() + input_buffer_offset);

    for (auto& scratch : output_buffers)
        scratch.assign (static_cast<size_t> (num_frames), 0.0f);
}

void Buffer::_rewind_buffers_()
{
    // After the move the window of the next block's first frame holds the same past samples.
    for (auto& history : input_buffers)
        std::copy (history.begin() + (input_buffer_offset - receptive_field), history.begin() + input_buffer_offset,
                   history.begin());
    input_buffer_offset = receptive_field;
}
} // namespace nam
