#include "nam/wavenet/Head.h"

#include <stdexcept>

namespace nam::wavenet::detail
{
Head::Head (const HeadParams& params) : in_channels (params.in_channels), out_channels (params.out_channels)
{
    if (params.kernel_sizes.empty())
        throw std::runtime_error ("WaveNet Head: kernel_sizes must be non-empty");

    convs.reserve (params.kernel_sizes.size());
    int in = params.in_channels;
    for (size_t i = 0; i < params.kernel_sizes.size(); ++i)
    {
        if (params.kernel_sizes[i] < 1)
            throw std::runtime_error ("WaveNet Head: kernel_sizes entries must be >= 1");
        auto activation = activations::Activation::get_activation (params.activation);
        if (activation == nullptr)
            throw std::runtime_error ("WaveNet Head: unsupported activation for post-stack head");
        const int out = i + 1 == params.kernel_sizes.size() ? params.out_channels : params.channels;
        convs.emplace_back (in, out, params.kernel_sizes[i], true, 1, 1);
        activations.push_back (std::move (activation));
        in = out;
    }
}

void Head::SetMaxBufferSize (int max_buffer_size)
{
    for (auto& conv : convs)
        conv.SetMaxBufferSize (max_buffer_size);
}

void Head::set_weights_ (WeightIterator& weights)
{
    for (auto& conv : convs)
        conv.set_weights_ (weights);
}

void Head::process (Eigen::MatrixXf& x, int num_frames)
{
    for (size_t i = 0; i < convs.size(); ++i)
    {
        if (i == 0)
        {
            activations[i]->apply (x.data(), x.rows() * num_frames);
            convs[i].Process (x, num_frames);
        }
        else
        {
            auto input = convs[i - 1].GetOutput (num_frames);
            activations[i]->apply (input.data(), input.rows() * num_frames);
            convs[i].Process (input, num_frames);
        }
    }
}

long Head::receptive_field() const
{
    long field = 1;
    for (const auto& conv : convs)
        field += conv.get_kernel_size() - 1;
    return field;
}
} // namespace nam::wavenet::detail
