#include "nam/convnet/ConvNet.h"

#include "nam/SizeLimits.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>

namespace nam::convnet
{
namespace
{
using detail::saturating_product;
using detail::saturating_sum;

// The receptive field of the base: the largest dilation. Checked before the base allocates 32
// times it per input channel. Channel counts below 1 are left to the network base.
int checkedReceptiveField (int in_channels, int out_channels, int channels, const std::vector<int>& dilations,
                           bool batchnorm, int groups, std::size_t weight_count)
{
    if (in_channels < 1 || out_channels < 1)
        return 0;
    if (channels < 1)
        throw std::runtime_error ("ConvNet: channels (" + std::to_string (channels) + ") must be at least 1");
    if (dilations.empty())
        throw std::runtime_error ("ConvNet: dilations must not be empty");
    if (std::max ({ in_channels, out_channels, channels }) > detail::maxChannels)
        throw std::runtime_error ("ConvNet: channel counts must not exceed " + std::to_string (detail::maxChannels));
    detail::check_groups (in_channels, channels, groups);
    detail::check_groups (channels, channels, groups);

    std::int64_t needed = 0, history = 0;
    int largest = 0;
    for (size_t i = 0; i < dilations.size(); ++i)
    {
        const int dilation = dilations[i];
        if (dilation < 0)
            throw std::runtime_error ("ConvNet: dilation (" + std::to_string (dilation) + ") must not be negative");
        largest = std::max (largest, dilation);
        const std::int64_t in = i == 0 ? in_channels : channels;
        needed = saturating_sum (needed, saturating_product (channels, in * 2 / groups));
        needed = saturating_sum (needed, batchnorm ? 4 * std::int64_t (channels) + 1 : channels);
        history = saturating_sum (history, saturating_product (in, dilation));
    }
    needed = saturating_sum (needed, std::int64_t (out_channels) * channels + out_channels);
    history = saturating_sum (history, saturating_product (std::int64_t (32) * in_channels, largest));

    if (history > detail::maxHistoryValues)
        throw std::runtime_error ("ConvNet: the dilations would keep more than " + std::to_string (detail::maxHistoryValues)
                                  + " history values");
    if (static_cast<std::int64_t> (weight_count) < needed)
        throw std::runtime_error ("ConvNet: " + std::to_string (weight_count) + " weights given, but the layout needs "
                                  + std::to_string (needed));
    if (static_cast<std::int64_t> (weight_count) > needed)
        throw std::runtime_error ("Didn't touch all the weights when initializing ConvNet");
    return largest;
}
} // namespace

ConvNet::ConvNet (int in_channels_, int out_channels_, int channels, const std::vector<int>& dilations, bool batchnorm,
                  const activations::ActivationConfig& activation, const std::vector<float>& weights,
                  double expected_sample_rate_, int groups)
    : Buffer (in_channels_, out_channels_,
              checkedReceptiveField (in_channels_, out_channels_, channels, dilations, batchnorm, groups, weights.size()),
              expected_sample_rate_)
{
    WeightIterator it (weights);
    blocks.resize (dilations.size());
    for (size_t i = 0; i < dilations.size(); ++i)
        blocks[i].set_weights_ (i == 0 ? in_channels : channels, channels, dilations[i], batchnorm, activation, groups, it);
    head = _Head (channels, out_channels, it);
    if (! it.atEnd())
        throw std::runtime_error ("Didn't touch all the weights when initializing ConvNet");

    std::int64_t prewarm = 1;
    for (const int dilation : dilations)
        prewarm += dilation;
    prewarm_samples = static_cast<int> (std::min<std::int64_t> (prewarm, INT_MAX));
}

void ConvNet::SetMaxBufferSize (int max_buffer_size_)
{
    Buffer::SetMaxBufferSize (max_buffer_size_);
    for (auto& block : blocks)
        block.SetMaxBufferSize (max_buffer_size_);
    block_input.setZero (in_channels, max_buffer_size_);
    head_output.setZero (out_channels, max_buffer_size_);
}

void ConvNet::process (float** input, float** output, int num_frames)
{
    if (num_frames < 1)
        return;
    const int n = num_frames;
    _update_buffers_ (input, n);

    for (int c = 0; c < in_channels; ++c)
        block_input.row (c).head (n) =
            Eigen::Map<const Eigen::RowVectorXf> (input_buffers[static_cast<size_t> (c)].data() + input_buffer_offset, n);

    blocks[0].Process (block_input, n);
    for (size_t i = 1; i < blocks.size(); ++i)
        blocks[i].Process (blocks[i - 1].GetOutput (n), n);

    head.process_ (blocks.back().GetOutput (n), head_output, n);
    for (int c = 0; c < out_channels; ++c)
        Eigen::Map<Eigen::RowVectorXf> (output[c], n) = head_output.row (c).head (n);

    _advance_input_buffer_ (n);
}
} // namespace nam::convnet
