#include "nam/linear/Linear.h"

#include "nam/SizeLimits.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace nam
{
namespace
{
// The receptive field the history is built for, refused before the base allocates 32 times it
// per input channel. Channel counts below 1 are left to the network base, which refuses them.
int checkedReceptiveField (int in_channels, int out_channels, int receptive_field, bool bias, std::size_t weight_count)
{
    if (in_channels < 1 || out_channels < 1)
        return 0;
    if (in_channels > detail::maxChannels || out_channels > detail::maxChannels)
        throw std::runtime_error ("Linear: channel counts must not exceed " + std::to_string (detail::maxChannels));
    if (static_cast<std::int64_t> (weight_count) != static_cast<std::int64_t> (receptive_field) + (bias ? 1 : 0))
        throw std::runtime_error ("Params vector does not match expected size based on architecture parameters");
    if (receptive_field < 1)
        throw std::runtime_error ("Linear: receptive_field (" + std::to_string (receptive_field) + ") must be at least 1");
    if (detail::saturating_product (std::int64_t (32) * in_channels, receptive_field) > detail::maxHistoryValues)
        throw std::runtime_error ("Linear: the input history would keep more than "
                                  + std::to_string (detail::maxHistoryValues) + " values");
    return receptive_field;
}
} // namespace

Linear::Linear (int in_channels_, int out_channels_, int receptive_field_, bool has_bias, const std::vector<float>& weights,
                double expected_sample_rate_, LinearImplementation implementation_)
    : Buffer (in_channels_, out_channels_,
              checkedReceptiveField (in_channels_, out_channels_, receptive_field_, has_bias, weights.size()),
              expected_sample_rate_),
      implementation (implementation_)
{
    const auto taps = static_cast<size_t> (receptive_field);
    kernel.assign (weights.begin(), weights.begin() + static_cast<long> (taps));
    weight.assign (kernel.rbegin(), kernel.rend());
    bias = has_bias ? weights[taps] : 0.0f;
    _configure_implementation();
}

void Linear::SetMaxBufferSize (int max_buffer_size_)
{
    Buffer::SetMaxBufferSize (max_buffer_size_);
    _configure_implementation();
}

void Linear::_configure_implementation()
{
    const bool fft = implementation == LinearImplementation::PartitionedFft
                     || (implementation != LinearImplementation::Direct && receptive_field >= 257);
    if (fft)
    {
        active_implementation = LinearImplementation::PartitionedFft;
        _configure_fft_state();
    }
    else
    {
        active_implementation = LinearImplementation::Direct;
        fft_state.reset();
    }
}

int Linear::channelsFiltered() const { return std::min (in_channels, out_channels); }

void Linear::process (float** input, float** output, int num_frames)
{
    if (num_frames < 1)
        return;
    if (active_implementation == LinearImplementation::PartitionedFft)
        _process_fft (input, output, num_frames);
    else
        _process_direct (input, output, num_frames);
}

void Linear::_process_direct (float** input, float** output, int num_frames)
{
    _update_buffers_ (input, num_frames);

    const Eigen::Map<const Eigen::VectorXf> taps (weight.data(), receptive_field);
    for (int c = 0; c < channelsFiltered(); ++c)
    {
        // Frame j's window ends at the history position offset + j.
        const float* window = input_buffers[static_cast<size_t> (c)].data() + input_buffer_offset - receptive_field + 1;
        for (int j = 0; j < num_frames; ++j)
            output[c][j] = bias + taps.dot (Eigen::Map<const Eigen::VectorXf> (window + j, receptive_field));
    }
    for (int c = in_channels; c < out_channels; ++c)
        std::fill (output[c], output[c] + num_frames, 0.0f);

    _advance_input_buffer_ (num_frames);
}
} // namespace nam
