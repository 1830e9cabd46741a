#include "nam/wavenet/LayerArray.h"

#include <algorithm>

namespace nam::wavenet::detail
{
namespace
{
LayerSettings settingsOfLayer (const LayerArrayParams& p, size_t i)
{
    return { p.condition_size,
             p.channels,
             p.bottleneck,
             p.kernel_sizes[i],
             p.dilations[i],
             p.activation_configs[i],
             p.gating_modes[i],
             p.groups_input,
             p.groups_input_mixin,
             p.layer1x1,
             p.head1x1,
             p.secondary_activation_configs[i],
             p.conv_pre_film,
             p.conv_post_film,
             p.input_mixin_pre_film,
             p.input_mixin_post_film,
             p.activation_pre_film,
             p.activation_post_film,
             p.layer1x1_post_film,
             p.head1x1_post_film };
}
} // namespace

LayerArray::LayerArray (const LayerArrayParams& p)
    : head_input_size (p.head1x1.active ? p.head1x1.out_channels : p.bottleneck),
      rechannel (p.input_size, p.channels, false, 1)
{
    layers.reserve (p.dilations.size());
    receptive_field = p.head_kernel_size - 1;
    for (size_t i = 0; i < p.dilations.size(); ++i)
    {
        layers.emplace_back (settingsOfLayer (p, i));
        receptive_field += static_cast<long> (p.dilations[i]) * (p.kernel_sizes[i] - 1);
    }
    head_rechannel.set_size_ (head_input_size, p.head_size, p.head_kernel_size, p.head_bias, 1, 1);
}

void LayerArray::SetMaxBufferSize (int max_buffer_size)
{
    rechannel.SetMaxBufferSize (max_buffer_size);
    head_rechannel.SetMaxBufferSize (max_buffer_size);
    for (auto& layer : layers)
        layer.SetMaxBufferSize (max_buffer_size);
    layer_outputs.resize (static_cast<Eigen::Index> (_get_channels()), max_buffer_size);
    head_inputs.resize (head_input_size, max_buffer_size);
}

void LayerArray::set_weights_ (WeightIterator& weights)
{
    rechannel.set_weights_ (weights);
    for (auto& layer : layers)
        layer.set_weights_ (weights);
    head_rechannel.set_weights_ (weights);
}

void LayerArray::Process (const Conv1D::InputView& layer_inputs, const Eigen::MatrixXf& condition, int num_frames)
{
    head_inputs.setZero();
    ProcessInner (layer_inputs, condition, num_frames);
}

void LayerArray::Process (const Conv1D::InputView& layer_inputs, const Eigen::MatrixXf& condition,
                          const Conv1D::InputView& head_inputs_in, int num_frames)
{
    head_inputs.leftCols (num_frames) = head_inputs_in.leftCols (num_frames);
    ProcessInner (layer_inputs, condition, num_frames);
}

void LayerArray::ProcessInner (const Conv1D::InputView& layer_inputs, const Eigen::MatrixXf& condition, int num_frames)
{
    const int n = num_frames;
    if (layers.empty())
    {
        rechannel.process_ (layer_inputs, n);
        head_rechannel.Process (head_inputs, n);
        return;
    }

    // Each stage writes its output where the next one reads it, where it can: the rechannel and
    // every layer's residual into the next layer's history, the last layer's into layer_outputs.
    // Only what cannot go there is copied.
    const Eigen::Index channels = layer_outputs.rows();
    const float* input = nullptr;
    if (float* history = layers.front().PrepareInput (n))
    {
        rechannel.process_into (layer_inputs, nullptr, history, n);
        input = history;
    }
    else
    {
        rechannel.process_ (layer_inputs, n);
        input = rechannel.GetOutputMatrix().data();
    }

    for (size_t i = 0; i < layers.size(); ++i)
    {
        const bool last = i + 1 == layers.size();
        float* output = nullptr;
        if (layers[i].WritesOutputTo())
            output = last ? layer_outputs.data() : layers[i + 1].PrepareInput (n);
        layers[i].Process (Eigen::Map<const Eigen::MatrixXf> (input, channels, n), condition, n, output, &head_inputs);
        input = output != nullptr ? output : layers[i].GetOutputNextLayer().data();
    }
    if (input != layer_outputs.data())
        std::copy_n (input, channels * n, layer_outputs.data()); // whole columns: one contiguous run
    head_rechannel.Process (head_inputs, n);
}

long LayerArray::get_receptive_field() const { return receptive_field; }

long LayerArray::_get_channels() const { return layers.empty() ? 0 : layers.front().GetInputChannels(); }
} // namespace nam::wavenet::detail
