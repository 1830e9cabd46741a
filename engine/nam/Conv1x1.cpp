#include "nam/Conv1x1.h"

#include "nam/Conv1D.h"

namespace nam
{
Conv1x1::Conv1x1 (int in_channels, int out_channels, bool bias_, int groups)
{
    detail::check_groups (in_channels, out_channels, groups);

    num_groups = groups;
    is_depthwise = in_channels == out_channels && in_channels == groups;
    if (is_depthwise)
    {
        channels = in_channels;
        depthwise_weight = Eigen::VectorXf::Zero (in_channels);
    }
    else
        weight = Eigen::MatrixXf::Zero (out_channels, in_channels);

    do_bias = bias_;
    if (do_bias)
        bias = Eigen::VectorXf::Zero (out_channels);
    if (! is_depthwise)
        packed.pack ({ &weight }, bias);
}

void Conv1x1::set_weights_ (WeightIterator& weights)
{
    if (is_depthwise)
    {
        for (int c = 0; c < channels; ++c)
            depthwise_weight (c) = weights.next();
    }
    else
    {
        // Entries outside the diagonal blocks stay zero and are not stored in the file.
        const long outPerGroup = weight.rows() / num_groups;
        const long inPerGroup = weight.cols() / num_groups;
        for (int g = 0; g < num_groups; ++g)
            for (long j = 0; j < outPerGroup; ++j)
                for (long i = 0; i < inPerGroup; ++i)
                    weight (g * outPerGroup + j, g * inPerGroup + i) = weights.next();
    }

    if (do_bias)
        for (Eigen::Index j = 0; j < bias.size(); ++j)
            bias (j) = weights.next();
    if (! is_depthwise)
        packed.pack ({ &weight }, bias);
}

void Conv1x1::SetMaxBufferSize (int max_buffer_size) { output.resize (get_out_channels(), max_buffer_size); }

void Conv1x1::compute (const InputView& input, const InputView* addend, float* out, long outStride, int num_frames) const
{
    if (is_depthwise)
    {
        Eigen::Map<Eigen::MatrixXf, 0, Eigen::OuterStride<>> target (out, channels, num_frames, Eigen::OuterStride<> (outStride));
        target = input.leftCols (num_frames).array().colwise() * depthwise_weight.array();
        if (do_bias)
            target.colwise() += bias;
        if (addend != nullptr)
            target = addend->leftCols (num_frames) + target;
        return;
    }
    const detail::PackedWeights::Input columns[] = { { input.data(), input.outerStride() } };
    if (addend != nullptr)
    {
        const detail::PackedWeights::Input added { addend->data(), addend->outerStride() };
        packed.multiply (columns, out, outStride, num_frames, &added);
    }
    else
        packed.multiply (columns, out, outStride, num_frames);
}

Eigen::MatrixXf Conv1x1::process (const Eigen::MatrixXf& input, int num_frames) const
{
    Eigen::MatrixXf result (get_out_channels(), num_frames);
    compute (input, nullptr, result.data(), result.rows(), num_frames);
    return result;
}

void Conv1x1::process_ (const InputView& input, int num_frames)
{
    compute (input, nullptr, output.data(), output.rows(), num_frames);
}

void Conv1x1::process_ (const InputView& input, const InputView& addend, int num_frames)
{
    compute (input, &addend, output.data(), output.rows(), num_frames);
}

void Conv1x1::process_into (const InputView& input, const InputView* addend, float* out, int num_frames) const
{
    compute (input, addend, out, get_out_channels(), num_frames);
}

long Conv1x1::get_in_channels() const { return is_depthwise ? channels : weight.cols(); }

long Conv1x1::get_out_channels() const { return is_depthwise ? channels : weight.rows(); }
} // namespace nam
