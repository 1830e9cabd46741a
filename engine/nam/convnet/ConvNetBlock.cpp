#include "nam/convnet/ConvNetBlock.h"

#include "nam/MatrixProduct.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace nam::convnet
{
BatchNorm::BatchNorm (int dim, WeightIterator& weights) : scale (dim), shift (dim)
{
    std::vector<float> values (4 * static_cast<size_t> (dim));
    for (auto& value : values)
        value = weights.next();
    const float epsilon = weights.next();

    for (int r = 0; r < dim; ++r)
    {
        const float mean = values[static_cast<size_t> (r)];
        const float variance = values[static_cast<size_t> (dim + r)];
        const float weight = values[static_cast<size_t> (2 * dim + r)];
        const float bias = values[static_cast<size_t> (3 * dim + r)];
        scale (r) = weight / std::sqrt (variance + epsilon);
        shift (r) = bias - scale (r) * mean;
    }
}

void BatchNorm::process_ (Eigen::MatrixXf& x, long i_start, long i_end) const
{
    auto columns = x.middleCols (i_start, i_end - i_start).array();
    columns = (columns.colwise() * scale.array()).colwise() + shift.array();
}

void ConvNetBlock::set_weights_ (int in_channels, int out_channels, int dilation, bool batchnorm_,
                                 const activations::ActivationConfig& activation_config, int groups, WeightIterator& weights)
{
    batchnorm_on = batchnorm_;
    conv.set_size_and_weights_ (in_channels, out_channels, 2, dilation, ! batchnorm_on, groups, weights);
    if (batchnorm_on)
        batchnorm = BatchNorm (out_channels, weights);
    activation = activations::Activation::get_activation (activation_config);
    if (activation == nullptr)
        throw std::runtime_error ("Unsupported activation type " + std::to_string (static_cast<int> (activation_config.type)));
}

void ConvNetBlock::SetMaxBufferSize (int max_buffer_size)
{
    conv.SetMaxBufferSize (max_buffer_size);
    output.setZero (get_out_channels(), max_buffer_size);
}

void ConvNetBlock::Process (const Conv1D::InputView& input, int num_frames)
{
    conv.Process (input, num_frames);
    output.leftCols (num_frames) = conv.GetOutput (num_frames);
    if (batchnorm_on)
        batchnorm.process_ (output, 0, num_frames);
    activation->apply (output.leftCols (num_frames));
}

_Head::_Head (int in_channels, int out_channels, WeightIterator& weights)
    : weight (out_channels, in_channels), bias (out_channels)
{
    for (int r = 0; r < out_channels; ++r)
        for (int c = 0; c < in_channels; ++c)
            weight (r, c) = weights.next();
    for (int r = 0; r < out_channels; ++r)
        bias (r) = weights.next();
}

void _Head::process_ (const Conv1D::InputView& input, Eigen::MatrixXf& output, int num_frames) const
{
    auto out = output.leftCols (num_frames);
    detail::multiplyInto<false> (out, weight, input.leftCols (num_frames));
    out.colwise() += bias;
}
} // namespace nam::convnet
